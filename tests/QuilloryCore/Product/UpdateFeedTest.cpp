/*
 * Feeds JSON bodies to the update reader together with a fixed running version and compares the
 * whole result. A body yields an available update, up to date, or a failure with one shared
 * reason, so a malformed field is told apart from an old version.
 */
#include "QuilloryCore/Product/UpdateFeed.h"

#include <gtest/gtest.h>

namespace {

// Three components, so the rows can try versions with fewer and with more.
const QString running = QStringLiteral("2.1.0");

UpdateCheckResult unreadable()
{
    return UpdateCheckResult::failed(UpdateFeed::unreadableReason());
}

} // namespace

TEST(UpdateFeed, NewerVersionsAreOfferedAnythingElseIsUpToDateOrUnreadable)
{
    const QUrl page(QStringLiteral("https://quillory.example/download"));
    struct Row
    {
        const char* what;
        QByteArray body;
        UpdateCheckResult expected;
    };
    const Row rows[] = {
        {"newer", R"({"version": "2.2", "url": "https://quillory.example/download", "notes": "Faster."})",
         UpdateCheckResult::available("2.2", "Faster.", page)},
        {"newer without notes", R"({"version": "10.0", "url": "https://quillory.example/download"})",
         UpdateCheckResult::available("10.0", "", page)},
        {"same, fewer zeros", R"({"version": "2.1", "url": "https://quillory.example/download"})",
         UpdateCheckResult::upToDate()},
        {"same, more zeros", R"({"version": "2.1.0.0", "url": "https://quillory.example/download"})",
         UpdateCheckResult::upToDate()},
        {"older", R"({"version": "2.0.9", "url": "https://quillory.example/download"})",
         UpdateCheckResult::upToDate()},
        {"a suffix", R"({"version": "2.2beta", "url": "https://quillory.example/download"})", unreadable()},
        {"a prefix", R"({"version": "v2.2", "url": "https://quillory.example/download"})", unreadable()},
        {"an empty version", R"({"version": "", "url": "https://quillory.example/download"})", unreadable()},
        {"a number, not a text", R"({"version": 3, "url": "https://quillory.example/download"})",
         unreadable()},
        {"missing version", R"({"url": "https://quillory.example/download"})", unreadable()},
        {"missing url", R"({"version": "2.2"})", unreadable()},
        {"http url", R"({"version": "2.2", "url": "http://quillory.example/download"})", unreadable()},
        {"file url", R"({"version": "2.2", "url": "file:///usr/bin/quillory"})", unreadable()},
        {"url without host", R"({"version": "2.2", "url": "https:///download"})", unreadable()},
        {"url not a text", R"({"version": "2.2", "url": ["https://quillory.example"]})", unreadable()},
        {"notes not a text", R"({"version": "2.2", "url": "https://quillory.example/download", "notes": 1})",
         unreadable()},
        {"not an object", R"(["2.2", "https://quillory.example/download"])", unreadable()},
        {"not JSON", "<html>Not Found</html>", unreadable()},
        {"empty", "", unreadable()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);

        const UpdateCheckResult result = UpdateFeed::read(row.body, running);

        // The kind is checked on its own first, so a failure shows whether the outcome or only its
        // details differ.
        EXPECT_EQ(result.kind, row.expected.kind);
        EXPECT_EQ(result, row.expected);
    }
}
