// The desktop's real services (xdg-open, the session bus) on a desktop that has no mail program and
// no file manager: a home and data folders of the test's own, which register no handler, and no
// browser to fall back on.
#include "QuilloryCore/Product/AppInfo.h"
#include "Support/RecordingPreview.h"
#include "Tarnel/Shared/DesktopOpenings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// These decide where handlers for links and folders are looked up. All five are pointed at one
// temporary folder.
constexpr const char* homeVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                                         "XDG_CONFIG_DIRS"};
constexpr const char* desktopVariables[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                            "GNOME_DESKTOP_SESSION_ID"};

// Swaps the environment of this process for the length of a test and records the messages shown.
// Child processes such as xdg-open inherit the environment, so it must be changed before anything
// is opened.
class DesktopOpeningsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails, TearDown still runs, but nothing has been saved or changed yet, so it
        // restores nothing.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        for (const char* name : homeVariables)
            m_saved.emplace_back(name, qgetenv(name));
        for (const char* name : desktopVariables)
            m_saved.emplace_back(name, qgetenv(name));
        m_saved.emplace_back("BROWSER", qgetenv("BROWSER"));
        for (const char* name : homeVariables)
            qputenv(name, m_home.path().toUtf8());
        // No desktop's own opener, and the browsers xdg-open tries last refuse the link.
        for (const char* name : desktopVariables)
            qunsetenv(name);
        // The command false exits with an error, so the last resort of xdg-open fails too.
        qputenv("BROWSER", "false");
        QuickPreview::setShared(&m_preview);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QuickPreview::setShared(nullptr);
        for (const auto& [name, value] : m_saved) {
            // qgetenv returns a null array for a variable that was not set and an empty one for an
            // empty value. Unsetting the first kind keeps the two apart.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    bool messageShown() const
    {
        // The failure is known only after an outside program or service has answered, so the event
        // loop runs until a message arrives, for 15 seconds at most.
        return QTest::qWaitFor([this] { return !m_log.isEmpty(); }, 15000);
    }

    QTemporaryDir m_home;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    // Declared before the preview, which keeps a reference to it.
    CallLog m_log;
    RecordingPreview m_preview{m_log};
};

} // namespace

TEST_F(DesktopOpeningsX11, ContactSupportWithoutAMailProgramSaysWhereToWriteAndCopiesTheAddress)
{
    DesktopOpenings::contactSupport();

    ASSERT_TRUE(messageShown());
    // Comparing the whole list also shows that there was just one message.
    EXPECT_EQ(m_log, QStringList{QStringLiteral("message Couldn't open a mail program. Write to %1.")
                                     .arg(AppInfo::supportEmail())});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppInfo::supportEmail());
}

TEST_F(DesktopOpeningsX11, ShowInFileManagerWithoutOneSaysSoWithTheFoldersPathCopied)
{
    // The folder is never created; its path alone is needed for the message and the clipboard.
    const QString folder = m_home.filePath(QStringLiteral("Pictures"));
    const QString expected =
        QStringLiteral("message Couldn't open a file manager. The folder's path is on the clipboard: ") +
        folder;
    // Both ways must end the same: revealing a.png reports the folder that holds it, not the
    // file's own path.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"files", [&] { DesktopOpenings::revealFiles({folder + QStringLiteral("/a.png")}); }},
        {"folder", [&] { DesktopOpenings::openFolder(folder); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Without this the second round would find the first round's message and not wait for its
        // own.
        m_log.clear();
        QGuiApplication::clipboard()->clear();

        open();

        ASSERT_TRUE(messageShown());
        EXPECT_EQ(m_log, QStringList{expected});
        EXPECT_EQ(QGuiApplication::clipboard()->text(), folder);
    }
}
