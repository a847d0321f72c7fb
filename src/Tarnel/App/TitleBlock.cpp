/*
 * Stacks two labels, a headline and a dimmer footnote, without spacing; setTexts() fills both, and
 * the labels themselves hold the texts that the getters return.
 */
#include "TitleBlock.h"

#include "Tarnel/Shared/InterfaceStyle.h"

#include <QLabel>
#include <QVBoxLayout>

TitleBlock::TitleBlock(QWidget* parent) : QWidget(parent), m_title(new QLabel), m_subtitle(new QLabel)
{
    m_title->setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Headline));
    m_subtitle->setFont(InterfaceStyle::font(InterfaceStyle::TextStyle::Footnote));
    // This is a copy of the label's palette, so the changed colour takes effect only when it is
    // set back.
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, InterfaceStyle::secondary(secondary));
    m_subtitle->setPalette(secondary);
    // The block is as tall without a subtitle as with one, so the toolbar never changes height.
    QSizePolicy keepsItsPlace = m_subtitle->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    m_subtitle->setSizePolicy(keepsItsPlace);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 0);
    column->setSpacing(0);
    // The labels are created without a parent; adding them to this widget's layout makes them its
    // children, freed with it.
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

void TitleBlock::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString TitleBlock::title() const
{
    return m_title->text();
}

QString TitleBlock::subtitle() const
{
    return m_subtitle->text();
}
