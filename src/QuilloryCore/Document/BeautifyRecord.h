#pragma once

// A look as the edit document stores it: enumerations by their raw values and preset backgrounds
// by their preset ids, so that the presets are looked up again on reading and a name this version
// does not know falls back to a default instead of failing the document. A picture background is
// stored by the name of the file the library keeps beside the document; that name is only a
// label, never a path anything opens.

#include "QuilloryCore/Look/BeautifyOptions.h"
#include "QuilloryCore/RawEnum.h"

#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

struct BeautifyRecord
{
    // Written as an object with exactly one key, the case's name, whose value is an object holding
    // the payload under "_0" ({} for the cases without one).
    class Background
    {
    public:
        // In the order of the cases.
        enum class Kind
        {
            None,
            Solid,
            Gradient,
            Mesh,
            Blurred,
            Image,
        };

        // None.
        Background() = default;

        static Background none();
        // 0xRRGGBB; a stored top byte is kept here and ignored when the look is rebuilt.
        static Background solid(quint32 hex);
        static Background gradient(QString presetId);
        static Background mesh(QString presetId);
        static Background blurred();
        static Background image(QString fileName);

        Kind kind() const { return m_kind; }
        // The colour of a solid; 0 for the other cases.
        quint32 solidHex() const { return m_solidHex; }
        // The preset id of a gradient or mesh, the file name of an image; empty for the other cases.
        const QString& name() const { return m_name; }

        QJsonObject toJson() const;
        // Throws QuilloryError "Invalid number of keys found, expected one." unless exactly one
        // key names a case (other keys are ignored), and when the payload has the wrong shape.
        static Background fromJson(const QJsonValue& value);

        friend bool operator==(const Background&, const Background&) = default;

    private:
        Background(Kind kind, quint32 solidHex, QString name);

        Kind m_kind = Kind::None;
        quint32 m_solidHex = 0;
        QString m_name;
    };

    Background background;
    // A FrameStyle raw value, kept as stored.
    QString frame;
    double padding = 0;
    double cornerRadius = 0;
    double shadow = 0;
    // An AspectRatio raw value, kept as stored.
    QString aspect;
    // A ContentPosition raw value; written only when not "center".
    std::optional<QString> position;
    // An OverlayEffect raw value; written only when not "none".
    std::optional<QString> effect;
    std::optional<QRectF> crop;
    // 1, 2 or 3 when written; any integer when read.
    std::optional<qint64> rotationQuarterTurns;

    BeautifyRecord() = default;
    // The picture background is stored by imageFile, or as no background when there is none.
    explicit BeautifyRecord(const BeautifyOptions& look,
                            const std::optional<QString>& imageFile = std::nullopt);

    // The look, from the default look: presets found again by id (no background when none has it),
    // unknown names as the default case, and a picture background from the given image (no
    // background without one).
    BeautifyOptions options(std::shared_ptr<const QImage> backgroundImage = nullptr) const;

    // Throws QuilloryError for a number that is not finite.
    QJsonObject toJson() const;
    // Throws QuilloryError when a required key is missing or a value has the wrong shape.
    static BeautifyRecord fromJson(const QJsonValue& value);

    // Exact: the crop to the bit.
    friend bool operator==(const BeautifyRecord& a, const BeautifyRecord& b);
};

QUILLORY_RAW_ENUM(BeautifyRecord::Background::Kind, std::pair{BeautifyRecord::Background::Kind::None, "none"},
                  std::pair{BeautifyRecord::Background::Kind::Solid, "solid"},
                  std::pair{BeautifyRecord::Background::Kind::Gradient, "gradient"},
                  std::pair{BeautifyRecord::Background::Kind::Mesh, "mesh"},
                  std::pair{BeautifyRecord::Background::Kind::Blurred, "blurred"},
                  std::pair{BeautifyRecord::Background::Kind::Image, "image"});
