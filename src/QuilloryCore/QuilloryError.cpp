#include "QuilloryError.h"

QuilloryError::QuilloryError(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toUtf8())
{
}
