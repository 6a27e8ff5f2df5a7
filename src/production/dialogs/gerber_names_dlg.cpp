/*
 * Lets the user edit the file-name suffix of each Gerber kind and keeps the suffixes in the
 * settings file. The edits hold the working values: LoadSuffixes fills them from the file or the
 * defaults, Suffixes hands them out and SaveSuffixes writes them back on OK. Each load and save
 * opens the file anew by its name, so no settings object is shared with the caller.
 */
#include "production/dialogs/gerber_names_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"

namespace {

const char* const LabelFallbacks[GerberKindCount + 1] = {
    "", "C1 - Copper Top", "C2 - Copper Bottom", "S1 - Silkscreen Top", "S2 - Silkscreen Bottom",
    "I1 - Copper Inner 1", "I2 - Copper Inner 2", "O - Outline", "C1 - Solder mask Top",
    "C2 - Solder mask Bottom", "C1 - SMD mask Top", "C2 - SMD mask Bottom"};

// GerberSettingsSection has the same value, so TGerberDlg's mask offsets live in this section
// beside the suffixes.
const QString Section = QStringLiteral("Gerber");

QString Key(const char* control) { return QStringLiteral("GerberDateinamenDlg.") + QLatin1String(control); }

}  // namespace

TGerberDateinamenDlg::TGerberDateinamenDlg(TDialogEnv env, QString settingsFile, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), settingsFile_(std::move(settingsFile)) {
  setObjectName("GerberDateinamenDlg");
  auto text = [this](const QString& key, const char* fallback) {
    const QByteArray k = key.toLatin1();
    return DialogText(env_, k.constData(), fallback);
  };
  setWindowTitle(text(Key("Form"), "Gerber-File extensions"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int k = 1; k <= GerberKindCount; ++k) {
    const QString label = QStringLiteral("Label%1").arg(k);
    auto* l = new QLabel(text(QStringLiteral("GerberDateinamenDlg.") + label, LabelFallbacks[k]), this);
    l->setObjectName(label);
    edits_[k] = new QLineEdit(this);
    // The same SuffixKey names the edit here and its entry in the settings file.
    edits_[k]->setObjectName(QStringLiteral("E_") + QLatin1String(GerberKindInfo(k).SuffixKey));
    grid->addWidget(l, k, 0);
    grid->addWidget(edits_[k], k, 1);
  }
  top->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  B_Default = new QPushButton(text(Key("B_Default"), "Default..."), this);
  B_Default->setObjectName("B_Default");
  B_OK = new QPushButton(text(Key("B_OK"), "OK"), this);
  B_OK->setObjectName("B_OK");
  B_Cancel = new QPushButton(text(Key("B_Cancel"), "Cancel"), this);
  B_Cancel->setObjectName("B_Cancel");
  buttons->addWidget(B_Default);
  buttons->addStretch();
  buttons->addWidget(B_OK);
  buttons->addWidget(B_Cancel);
  top->addLayout(buttons);
  connect(B_Default, &QPushButton::clicked, this, [this] { B_DefaultClick(); });
  connect(B_OK, &QPushButton::clicked, this, [this] {
    // Saving comes first, so any write to the file is done by the time accept lets exec return.
    SaveSuffixes();
    accept();
  });
  connect(B_Cancel, &QPushButton::clicked, this, [this] {
    // Reading again discards what was typed; the dialog object lives on and would otherwise still
    // hold it for Suffixes and the next opening.
    LoadSuffixes();
    reject();
  });
  LoadSuffixes();
  edits_[GerberK1]->setFocus();
}

std::array<QString, GerberKindCount + 1> TGerberDateinamenDlg::Suffixes() const {
  std::array<QString, GerberKindCount + 1> s{};
  for (int k = 1; k <= GerberKindCount; ++k) s[k] = edits_[k]->text();
  return s;
}

void TGerberDateinamenDlg::LoadSuffixes() {
  // An empty file name gives an object without entries, so each edit gets its default.
  const TIniFile ini = settingsFile_.isEmpty() ? TIniFile() : TIniFile(settingsFile_);
  const auto defaults = DefaultGerberSuffixes();
  for (int k = 1; k <= GerberKindCount; ++k)
    edits_[k]->setText(ini.ReadString(Section, QString::fromLatin1(GerberKindInfo(k).SuffixKey), defaults[k]));
}

void TGerberDateinamenDlg::SaveSuffixes() {
  // Without a file the texts simply stay in the edits, where Suffixes still finds them.
  if (settingsFile_.isEmpty()) return;
  TIniFile ini(settingsFile_);
  ini.BeginUpdate();
  for (int k = 1; k <= GerberKindCount; ++k)
    ini.WriteString(Section, QString::fromLatin1(GerberKindInfo(k).SuffixKey), edits_[k]->text());
  ini.EndUpdate();
}

void TGerberDateinamenDlg::B_DefaultClick() {
  const QString q = env_.Language == 2
                        ? QString::fromUtf8("Réinitialiser tous les noms de fichier aux valeurs par défaut ?")
                        : QStringLiteral("Reset all filenames to default values ?");
  // With no Ask callback there can be no consent, so nothing is reset.
  if (!env_.Ask || !env_.Ask(this, q)) return;
  if (!settingsFile_.isEmpty()) {
    TIniFile ini(settingsFile_);
    ini.EraseSection(Section);
  }
  // With the stored entries gone, each read falls back on its default.
  LoadSuffixes();
}
