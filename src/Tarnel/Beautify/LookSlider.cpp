/*
 * Ties a slider to one double field of the session's look, in both directions. A user's move
 * reaches write, which changes the field in a copy of the look and assigns that copy as a whole.
 * The session's change signal leads to showLook, which sets the handle and the percentage with the
 * slider's signals blocked, so showing a value cannot start another write.
 */
#include "LookSlider.h"

#include "Tarnel/Beautify/PercentageLabel.h"
#include "Tarnel/Editor/EditorSession.h"
#include "Tarnel/Shared/CanvasFocus.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace {

constexpr int spacing = 12;
constexpr int sides = 8;
constexpr int compactSliderWidth = 360;
constexpr int percentageWidth = 44;
constexpr int singleStep = 10;
constexpr int pageStep = 100;

} // namespace

LookSlider::LookSlider(EditorSession& session, Field field, double lowest, double highest,
                       const QString& label, bool compact, QWidget* parent)
    : QWidget(parent), m_session(session), m_field(field), m_lowest(lowest), m_highest(highest),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_percentage(new PercentageLabel(InterfaceStyle::font(InterfaceStyle::TextStyle::Callout),
                                       percentageWidth, this))
{
    auto* name = new QLabel(label, this);
    name->setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Callout, QFont::Medium));
    m_slider->setRange(0, steps);
    m_slider->setSingleStep(singleStep);
    m_slider->setPageStep(pageStep);
    m_slider->setAccessibleName(label);
    CanvasFocus::leaveOnClick(*m_slider);
    if (compact)
        m_slider->setMaximumWidth(compactSliderWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sides, 0, sides, 0);
    row->setSpacing(spacing);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_percentage, 0, Qt::AlignVCenter);

    connect(m_slider, &QSlider::valueChanged, this, &LookSlider::write);
    connect(&m_session, &EditorSession::beautifyChanged, this, &LookSlider::showLook);
    // The signal reports later changes only, so the first value has to be fetched here.
    showLook();
}

void LookSlider::write(int step)
{
    BeautifyOptions look = m_session.beautify();
    // On a range from 0.2 to 0.6, step 250 gives 0.2 + 0.4 * 250 / 1000 = 0.3. The multiplication
    // by a double comes first; step / steps on its own would be an integer division.
    look.*m_field = m_lowest + (m_highest - m_lowest) * step / steps;
    m_session.setBeautify(look);
}

void LookSlider::showLook()
{
    // The two ends of the range must differ, or this divides by zero.
    const double fraction = (m_session.beautify().*m_field - m_lowest) / (m_highest - m_lowest);
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround(fraction * steps)));
    m_percentage->setValue(int(std::lround(fraction * 100)));
}
