/*
 * Keeps a UTF-8 copy of the description, so what() can return a pointer that lives as long as the
 * error.
 */
#include "QuilloryError.h"

// m_utf8 reads m_description, so it must stay declared after it.
QuilloryError::QuilloryError(QString description, QString reason)
    : m_description(std::move(description)), m_reason(std::move(reason)), m_utf8(m_description.toUtf8())
{
}
