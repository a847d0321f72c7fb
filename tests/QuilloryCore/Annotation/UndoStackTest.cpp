/*
 * Walks an undo history of snapshots through pushing, undoing, redoing and replacing. The stack
 * keeps a current position, and changing the history there drops the states that could have been
 * redone.
 */
#include <string>

#include <gtest/gtest.h>

#include "QuilloryCore/Annotation/UndoStack.h"

TEST(UndoStack, NewStackHasNothingToUndoOrRedo)
{
    UndoStack<std::string> stack;
    // Both calls must be harmless on an empty stack, where the current state is a null pointer.
    stack.undo();
    stack.redo();
    EXPECT_EQ(stack.current(), nullptr);
    EXPECT_FALSE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());

    stack.push("base");
    stack.undo();
    EXPECT_EQ(*stack.current(), "base");
    EXPECT_FALSE(stack.canUndo());
}

TEST(UndoStack, UndoRedoAndPushWalkTheHistory)
{
    UndoStack<std::string> stack;
    for (const char* state : {"a", "b", "c"})
        stack.push(state);
    stack.undo();
    EXPECT_EQ(*stack.current(), "b");
    EXPECT_TRUE(stack.canUndo());
    EXPECT_TRUE(stack.canRedo());

    stack.redo();
    EXPECT_EQ(*stack.current(), "c");
    EXPECT_FALSE(stack.canRedo());

    stack.undo();
    stack.undo();
    stack.redo();
    // The position is back at "b" here, so pushing "d" discards "c" and the next undo returns to
    // "b".
    stack.push("d");
    EXPECT_EQ(*stack.current(), "d");
    EXPECT_FALSE(stack.canRedo());
    stack.undo();
    EXPECT_EQ(*stack.current(), "b");
}

TEST(UndoStack, ReplaceCurrentAddsNoStep)
{
    UndoStack<int> stack;
    stack.replaceCurrent(1);
    EXPECT_EQ(*stack.current(), 1);
    EXPECT_FALSE(stack.canUndo());

    stack.push(2);
    stack.push(3);
    stack.undo();
    // Replacing 2 by 20 also drops the 3 ahead of it, leaving 1 and 20.
    stack.replaceCurrent(20);
    EXPECT_EQ(*stack.current(), 20);
    EXPECT_TRUE(stack.canUndo());
    EXPECT_FALSE(stack.canRedo());
    stack.undo();
    EXPECT_EQ(*stack.current(), 1);
}

TEST(UndoStack, KeepsEverySnapshot)
{
    UndoStack<int> stack;
    for (int i = 0; i < 1000; ++i)
        stack.push(i);
    int undone = 0;
    for (; stack.canUndo(); ++undone)
        stack.undo();
    // A thousand states have 999 steps between them; the first state cannot be undone.
    EXPECT_EQ(undone, 999);
    EXPECT_EQ(*stack.current(), 0);
}
