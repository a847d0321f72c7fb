#pragma once

// The one error type of operations that write. Its description is a sentence a user can read;
// the interface edge puts it after the text the situation calls for ("Couldn't save: ", ...). An
// error the system reported also carries the system's reason alone, as a sentence ("No space left
// on device."), for an edge that names only the cause.

#include <exception>

#include <QByteArray>
#include <QString>

class QuilloryError : public std::exception
{
public:
    explicit QuilloryError(QString description, QString reason = {});

    const QString& description() const { return m_description; }
    // The system's reason; the description when there is none.
    const QString& reason() const { return m_reason.isEmpty() ? m_description : m_reason; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QString m_reason;
    QByteArray m_utf8;
};
