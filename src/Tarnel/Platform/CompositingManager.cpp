#include "CompositingManager.h"

#include "Tarnel/Platform/Backends.h"

CompositingManager& CompositingManager::standIn()
{
    return Backends::compositingManager();
}
