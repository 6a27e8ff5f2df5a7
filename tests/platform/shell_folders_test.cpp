/*
 * Checks folder paths and launch requests against recording callbacks that stand in for the
 * desktop and report success, so each test can compare what was passed on with what was refused.
 */
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

namespace {

class ShellFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetShellOpenerForTesting({[this](const QUrl& url) {
                                urls_.push_back(url);
                                return true;
                              },
                              [this](const QString& program, const QStringList& args) {
                                programs_.push_back(program + ' ' + args.join(' '));
                                return true;
                              }});
  }
  // The callbacks capture this fixture's pointer, so they are replaced before it is destroyed.
  void TearDown() override { SetShellOpenerForTesting({}); }
  std::vector<QUrl> urls_;
  std::vector<QString> programs_;
};

TEST_F(ShellFoldersTest, FoldersEndWithASlash) {
  EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
  EXPECT_EQ(WithTrailingSlash("/a/b/"), "/a/b/");
  EXPECT_EQ(WithTrailingSlash(""), "");
  EXPECT_TRUE(ProgramFolder().endsWith('/'));
  // Empty is accepted here; adding a slash to it would name the root folder.
  const QString data = UserAppDataFolder();
  EXPECT_TRUE(data.isEmpty() || data.endsWith('/'));
}

TEST_F(ShellFoldersTest, RequestsGoToTheDesktop) {
  QTemporaryDir dir;
  EXPECT_TRUE(OpenFolder(dir.path()));
  EXPECT_FALSE(OpenFolder(dir.path() + "/gone"));
  EXPECT_TRUE(OpenWebPage("https://example.org/korvane"));
  EXPECT_FALSE(OpenWebPage("not a url"));
  // Four requests leave two records: the missing folder and the malformed address return false
  // without reaching the callback. This asserts because the indexing below needs both entries.
  ASSERT_EQ(urls_.size(), 2u);
  EXPECT_EQ(urls_[0], QUrl::fromLocalFile(dir.path()));
  EXPECT_EQ(urls_[1].host(), "example.org");

  EXPECT_TRUE(StartProgram("/tmp/update", {"--quiet"}));
  EXPECT_FALSE(StartProgram(""));
  ASSERT_EQ(programs_.size(), 1u);
  EXPECT_EQ(programs_[0], "/tmp/update --quiet");
}

}  // namespace
