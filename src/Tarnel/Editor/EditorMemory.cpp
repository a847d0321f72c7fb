/*
 * Counts the open editing sessions through their holds. When the count falls to zero a timer
 * starts, and its end drops the text recognizer's cache and the working memory; a session opened
 * before then stops the timer, so the next one finds everything still kept.
 */
#include "EditorMemory.h"

#include "QuilloryCore/Render/WorkingMemory.h"
#include "Tarnel/Editor/TextRecognizer.h"

EditorMemory::Hold::Hold()
{
    shared().opened();
}

EditorMemory::Hold::~Hold()
{
    shared().closed();
}

EditorMemory& EditorMemory::shared()
{
    // Never destroyed: a static torn down after the application object must not own a timer.
    static EditorMemory* const instance = new EditorMemory;
    return *instance;
}

EditorMemory::EditorMemory() : m_release(this)
{
    m_release.setObjectName(QStringLiteral("releaseTimer"));
    m_release.setSingleShot(true);
    m_release.setInterval(releaseDelayMs);
    connect(&m_release, &QTimer::timeout, this, &EditorMemory::release);
}

void EditorMemory::opened()
{
    // Only the step from zero to one acts: a further session finds the timer stopped already.
    if (m_open++ > 0)
        return;
    m_release.stop();
    WorkingMemory::keep();
}

void EditorMemory::closed()
{
    if (--m_open == 0)
        m_release.start();
}

void EditorMemory::release()
{
    TextRecognizer::shared().releaseCache();
    WorkingMemory::release();
}
