/*
 * Holds one updater, created on the first call to `shared`.
 */
#include "AppUpdater.h"

AppUpdater& AppUpdater::shared()
{
    static AppUpdater updater;
    return updater;
}

void AppUpdater::checkForUpdates() {}
