/*
 * Checks what the help functions report and which file and topic they pass on, with a scripted
 * viewer in place of the real one. The fixture puts an empty help file into a temporary folder;
 * the viewer appends each request to the fixture's list, which the tests compare with what they
 * asked for. The last test sets no viewer and catches the URLs handed to the desktop instead. Both
 * replacements outlast the call that sets them, so they are taken back at the end.
 */
#include "platform/help_viewer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "platform/shell_folders.h"

namespace {

struct TCall {
  QString File;
  int Topic;  // -1: the start page
};

class TScriptedViewer : public THelpViewer {
 public:
  // The list stays with the fixture because the viewer itself is given away in a unique_ptr and
  // cannot be asked for its calls later.
  TScriptedViewer(std::vector<TCall>* calls, bool works) : calls_(calls), works_(works) {}
  bool ShowContext(const QString& helpFile, int topic) override {
    calls_->push_back({helpFile, topic});
    return works_;
  }
  bool ShowStart(const QString& helpFile) override {
    calls_->push_back({helpFile, -1});
    return works_;
  }

 private:
  std::vector<TCall>* calls_;
  bool works_;
};

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile f(dir_.filePath(HelpFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Runs before calls_ is destroyed, so no viewer is left holding a pointer to it.
  void TearDown() override { SetHelpViewer(nullptr); }
  void UseViewer(bool works) { SetHelpViewer(std::make_unique<TScriptedViewer>(&calls_, works)); }
  QTemporaryDir dir_;
  std::vector<TCall> calls_;
};

TEST_F(HelpViewerTest, TopicsReachTheViewerUnchanged) {
  UseViewer(true);
  for (int topic : {6, 41, 42, 43, 66}) {
    SCOPED_TRACE(topic);
    EXPECT_EQ(ShowHelpTopic(dir_.path(), topic), THelpResult::Shown);
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back().Topic, topic);
    EXPECT_EQ(calls_.back().File, dir_.path() + "/Korvane.CHM");
  }
  // The trailing slash must not end up doubled in the path.
  EXPECT_EQ(ShowHelpIndex(dir_.path() + "/"), THelpResult::Shown);
  EXPECT_EQ(calls_.back().Topic, -1);
  EXPECT_EQ(calls_.back().File, dir_.path() + "/Korvane.CHM");
}

TEST_F(HelpViewerTest, MissingViewerOrFileIsSaid) {
  UseViewer(false);
  EXPECT_EQ(ShowHelpTopic(dir_.path(), 7), THelpResult::NoViewer);
  EXPECT_EQ(ShowHelpIndex(dir_.path()), THelpResult::NoViewer);

  UseViewer(true);
  QTemporaryDir empty;
  EXPECT_EQ(ShowHelpTopic(empty.path(), 7), THelpResult::NoHelpFile);
  EXPECT_EQ(ShowHelpIndex(empty.path()), THelpResult::NoHelpFile);
  // The file name is case-sensitive here: a lower-case copy is not the help file.
  EXPECT_TRUE(QFile::rename(dir_.filePath(HelpFileName), dir_.filePath("korvane.chm")));
  EXPECT_EQ(ShowHelpTopic(dir_.path(), 7), THelpResult::NoHelpFile);
  // These are the two calls to the failing viewer; the three requests without a help file never
  // got as far as a viewer.
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(HelpViewerTest, DesktopViewerOpensTopicPagesWhenShipped) {
  std::vector<QUrl> opened;
  SetShellOpenerForTesting({[&opened](const QUrl& url) {
                              opened.push_back(url);
                              return true;
                            },
                            {}});
  ASSERT_TRUE(QDir(dir_.path()).mkdir("help"));
  QFile page(dir_.filePath("help/45.html"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  EXPECT_EQ(ShowHelpTopic(dir_.path(), 45), THelpResult::Shown);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir_.filePath("help/45.html")));
  // Without a page the help file itself opens, if the desktop has a viewer for it.
  const THelpResult r = ShowHelpTopic(dir_.path(), 46);
  // Whether the desktop has such a viewer depends on the machine, so both outcomes count, but
  // NoViewer must leave the opener uncalled.
  if (r == THelpResult::Shown) {
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(dir_.filePath(HelpFileName)));
  } else {
    EXPECT_EQ(r, THelpResult::NoViewer);
    EXPECT_EQ(opened.size(), 1u);
  }
  SetShellOpenerForTesting({});
}

}  // namespace
