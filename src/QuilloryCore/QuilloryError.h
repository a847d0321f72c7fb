#pragma once

// The one error type of operations that write. Its description is a sentence a user can read;
// the interface edge puts it after the text the situation calls for ("Couldn't save: ", ...).

#include <exception>

#include <QByteArray>
#include <QString>

class QuilloryError : public std::exception
{
public:
    explicit QuilloryError(QString description);

    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};
