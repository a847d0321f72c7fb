#pragma once

// A text recogniser for canvas tests: hand-made words for every image, a count of the recognitions
// started, and a hold that keeps recognitions running until it is released.

#include "Tarnel/Editor/TextRecognizer.h"

#include <QTest>
#include <QThreadPool>
#include <condition_variable>
#include <memory>
#include <mutex>

class FakeRecognizer
{
public:
    explicit FakeRecognizer(TextRecognizer::Words words = {}) { m_state->words = std::move(words); }

    // A recognition still held is let go; it ends on its worker with state of its own.
    ~FakeRecognizer() { release(); }

    TextRecognizer& recognizer() { return m_recognizer; }

    // The words of recognitions that start from now on.
    void setWords(TextRecognizer::Words words)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->words = std::move(words);
    }

    void hold()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held = true;
    }

    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held = false;
        m_state->released.notify_all();
    }

    int count() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->count;
    }

    // Waits until every recognition asked for so far has run and ended.
    static void settle() { QThreadPool::globalInstance()->waitForDone(); }

    // Recognises the image and waits until its words are cached.
    bool cache(const QImage& image)
    {
        m_recognizer.words(image, nullptr, {});
        return QTest::qWaitFor([&] { return m_recognizer.cachedWords(image).has_value(); }, 10'000);
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        TextRecognizer::Words words;
        int count = 0;
        bool held = false;

        TextRecognizer::Words recognize()
        {
            std::unique_lock lock(mutex);
            ++count;
            released.wait(lock, [this] { return !held; });
            return words;
        }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    TextRecognizer m_recognizer{
        [state = m_state](const QImage&, const QSizeF&) { return state->recognize(); }};
};
