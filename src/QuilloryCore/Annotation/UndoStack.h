#pragma once

// Whole-state undo and redo over snapshots of any value, without a depth limit: every push keeps
// its snapshot for as long as the stack lives. The last pushed snapshot is the current state; the
// first one is the base state, which cannot be undone. The stack never compares snapshots: whether
// a new state deserves a push is the caller's decision.

#include <utility>
#include <vector>

template <typename T> class UndoStack
{
public:
    // The current snapshot, or null before the first push.
    const T* current() const { return m_history.empty() ? nullptr : &m_history.back(); }
    bool canUndo() const { return m_history.size() > 1; }
    bool canRedo() const { return !m_future.empty(); }

    void push(T snapshot)
    {
        m_history.push_back(std::move(snapshot));
        clearFuture();
    }

    // Overwrites the current snapshot without adding a step (or makes the base state).
    void replaceCurrent(T snapshot)
    {
        if (m_history.empty())
            m_history.push_back(std::move(snapshot));
        else
            m_history.back() = std::move(snapshot);
        clearFuture();
    }

    void undo()
    {
        if (m_history.size() < 2)
            return;
        m_future.push_back(std::move(m_history.back()));
        m_history.pop_back();
    }

    void redo()
    {
        if (m_future.empty())
            return;
        m_history.push_back(std::move(m_future.back()));
        m_future.pop_back();
    }

private:
    // Releases the storage, not only the elements.
    void clearFuture() { std::vector<T>().swap(m_future); }

    std::vector<T> m_history;
    std::vector<T> m_future;
};
