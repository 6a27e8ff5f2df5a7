/*
 * Checks how the program finds its user-visible texts by key and language, and how it picks the
 * help line for the current tool and mouse state. The first tests read the real tables for
 * completeness and exact wording; a later one swaps in small tables to show the fallback order.
 * The rest cover the run language, the language file, hint and filter conversion, and the two help
 * decisions. The text tables and the run language are state shared by the whole process, so a test
 * that changes them must put them back before it ends. Most tests walk a table of cases and trace
 * the current one, so a failure names its case.
 */
#include "app/languages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "model/context.h"

namespace {

// Gives the UTF-8 bytes of a QString, so accented texts can be compared with the plain literals in
// this file and failures print readably.
std::string S(const QString& s) { return s.toStdString(); }

// Every control whose text the main window sets for languages 1 and 2.
const char* const LocalisedControls[] = {
    "Datei1",
    "Neu1",
    "ffnen1",
    "Speichern1",
    "Speichernals1",
    "Makrospeichern1",
    "Autospeichern1",
    "GerberImportieren1",
    "Exportieren1",
    "Arbeitsverzeichnisse1",
    "Druckereinrichten1",
    "Drucken1",
    "GerberFormat1",
    "BohrDatenExcellon1",
    "UmrissHPGLplt1",
    "Beenden1",
    "Bearbeiten1",
    "Undo",
    "Redo",
    "Kopieren1",
    "Ausschneiden1",
    "Einfgen1",
    "Duplizieren1",
    "Lschen1",
    "Allesmarkieren1",
    "Platine1",
    "NeuePlatine1",
    "Platinengrsse1",
    "Platinelschen1",
    "Platinenachrechts1",
    "Platinenachlinks1",
    "Platineeinsnachrechts1",
    "Platineeinsnachlinks1",
    "Platinennachladen1",
    "Platinekopieren1",
    "Funktionen1",
    "Rotieren1",
    "Horizontalspiegeln2",
    "Vertikalspiegeln2",
    "Gruppieren1",
    "Gruppierungaufheben1",
    "Layerwechseln1",
    "SetzeaufLayer1",
    "K12",
    "B12",
    "K22",
    "B22",
    "amRasterausrichten1",
    "Luftlinienentfernen1",
    "LscheElementeausserhalb1",
    "LS_Reset",
    "Kacheln2",
    "Optionen1",
    "Grundeinstellungen1",
    "Vorlage1",
    "Eigenschaften2",
    "DRCCheck1",
    "Makrofenster1",
    "Selector1",
    "Bauteile1",
    "ZoomPlatine1",
    "ZoomObjekte1",
    "ZoomMarkierung1",
    "Zoomvorher1",
    "Projektinfo1",
    "BohrungenAuflisten1",
    "BauteilAssistent1",
    "Export_TextIO",
    "Import_TextIO",
    "Index1",
    "InternetUpdate1",
    "Hotkeys1",
    "SB_Standard",
    "SB_Zoom",
    "SB_Line",
    "SB_Circle",
    "SB_SMDPad",
    "SB_Ring",
    "SB_Rechteck",
    "Leiterbahn1",
    "Flaeche1",
    "SB_Polygon",
    "SB_Vieleck",
    "SB_LineText",
    "SB_Connect",
    "SB_AutoRoute",
    "SB_Test",
    "SB_Messen",
    "SB_RealAnsicht",
    "SB_Loetstopp",
    "P_LayerSichtbar",
    "P_LayerAktiv",
    "SB_NurVorlage",
    "SB_HideVorlage",
    "Panel6",
    "Panel7",
    "Panel2",
    "Panel3",
    "CB_Bauteil",
    "TB_Neu",
    "TB_Open",
    "TB_Save",
    "TB_Print",
    "TB_Undo",
    "TB_Redo",
    "TB_Cut",
    "TB_Copy",
    "TB_Paste",
    "TB_Delete",
    "TB_Duplizieren",
    "TB_Rotieren",
    "TB_HSpiegeln",
    "TB_VSpiegeln",
    "TB_Ausrichten",
    "TB_AmRasterAusrichten",
    "TB_ClearConnections",
    "TB_Gruppieren",
    "TB_GruppeAufloesen",
    "TB_Zoom",
    "TB_Vorlage",
    "TB_Update",
    "TB_Makro",
    "TB_Eigenschaften",
    "TB_DRC",
    "TB_Bauteile",
    "TB_Selector",
    "TB_Info",
    "TB_Transparent",
    "SB_Raster",
    "SE_Breite",
    "SE_Aussen",
    "SE_Innen",
    "SE_SMDPad_X",
    "SE_SMDPad_Y",
    "SB_LineContainer",
    "SB_LoetaugenContainer",
    "SB_SMDContainer",
    "SB_K1",
    "SB_B1",
    "SB_K2",
    "SB_B2",
    "SB_I1",
    "SB_I2",
    "SB_U",
    "RB_K1",
    "RB_B1",
    "RB_K2",
    "RB_B2",
    "RB_I1",
    "RB_I2",
    "RB_U",
    "L_XPos",
    "L_YPos",
    "PB_Makro",
    "SB_MakroSave",
    "SB_MakroDelete",
    "SB_MakroRotieren",
    "SB_MakroDurchkontaktieren",
    "SB_MakroLayerChange",
    "SB_Einheit",
    "SB_LayerInfo",
    "SB_AutoMasse",
    "SB_Fang",
    "SB_Gummiband",
    "SE_FreistanzOffset",
    "SB_Sperrflaeche_Polygon",
    "SB_Sperrflaeche_Rect",
    "SB_Makros",
    "SB_Eigenschaften",
    "SB_DRCFenster",
    "SB_Bauteile",
    "SB_Selector",
    "SH_Platine",
    "SH_Zoom",
    "rund1",
    "Quadrat1",
    "Abegrundetquer1",
    "Abgerundethoch1",
    "Rechteckquer1",
    "Rechteckhoch1",
    "Octagonquer1",
    "Octagonhoch1",
    "Durchkontaktierung1",
    "Eigenschaften1",
    "Kopieren2",
    "Ausschneiden2",
    "Einfgen2",
    "Lschen2",
    "Duplizieren2",
    "Kacheln1",
    "Benennen1",
    "Bauteil1",
    "Rotieren2",
    "Horizontalspiegeln1",
    "Vertikalspiegeln1",
    "Gruppieren2",
    "Gruppierungaufheben2",
    "Layerwechseln2",
    "AufLayer1",
    "K11",
    "B11",
    "K21",
    "B21",
    "I11",
    "I21",
    "U1",
    "AmRasterausrichten3",
    "Nullpunktsetzen1",
    "RcksetzenObenLinks1",
    "SetzenachUntenLinks1",
    "SetzeaufKlickposition1",
    "STANDARD",
    "USER",
    "M_METRISCH",
    "Rastertyp1",
    "R_Linien",
    "R_Punkte",
    "Rastermarkierung1",
    "Rastersichtbar1",
    "R_Entfernen",
    "R_Hinzufuegen",
    "RM_Aus",
    "L_Hinzufuegen",
    "L_Entfernen",
    "LA_Hinzufuegen",
    "LA_Entfernen",
    "SMD_Hinzufuegen",
    "SMD_Entfernen",
    "NeuerKnoten1",
    "Knotenentfernen1",
    "Trennen1",
    "Verbinden1",
    "AmRasterausrichten2",
    "AlleKnotenamRasterausrichten1",
    "NeuePlatine2",
    "Platineeinrichten1",
    "Platinelschen2",
    "Platinenachrechts2",
    "Platinenachlinks2",
    "platineeinsnachrechts2",
    "Platineeinsnachlinks2",
    "Platinekopieren2",
    "Zoomalles1",
    "ZoomalleObjekte1",
    "ZoomaufMarkierung1",
    "Zoomvorher2",
    "Obenausrichten1",
    "Untenausrichten1",
    "Linksausrichten1",
    "Rechtsausrichten1",
    "HorizontalMittigausrichten1",
    "VertikalMittigausrichten1",
    "SaveDialog",
    "OpenDialog",
    "SaveDrillDlg",
    "MakroBrowseDlg",
    "SB_UmrisseEntfernen",
    "L_Key_Strg",
    "L_Key_Strg2",
    "L_Key_Shift2",
    "L_Key_Leer",
    "L_Key_Leer2",
};

// Asks HasOwnText instead of comparing Text results, because Text falls back to another language
// and in the end to the key itself, which would hide a gap. The checks are EXPECT, so one run
// lists all gaps instead of stopping at the first.
TEST(Languages, EveryControlHasTextsInAllThreeLanguages) {
  for (const char* control : LocalisedControls) {
    SCOPED_TRACE(control);
    const QString name = QString::fromLatin1(control);
    for (int language : {LanguageGerman, LanguageEnglish, LanguageFrench}) {
      SCOPED_TRACE(language);
      // One of the three forms is enough, since controls differ in where their text lives: the
      // SaveDialog text is under "SaveDialog.filter" and the one for SB_K1 under "SB_K1.hint",
      // while a menu entry such as Datei1 uses the bare name.
      EXPECT_TRUE(HasOwnText(name, language) || HasOwnText(name + ".hint", language) ||
                  HasOwnText(name + ".filter", language));
    }
  }
  // The caption and title of the macro folder browser.
  EXPECT_TRUE(HasOwnText("MakroBrowseDlg.title", LanguageFrench));
}

// Covers keys that belong to no control as well, such as the messages and tool texts, by walking
// TextKeys instead of the list above. A key added to the tables needs an English and a French
// text, or it must join the exceptions in the loop.
TEST(Languages, TablesHoldTheSameKeys) {
  const QStringList keys = TextKeys();
  for (const QString& key : keys) {
    // These two have no translation to look for. The fallback test checks at its end that French
    // gives the same Extras1 text as German.
    if (key == "Extras1" || key == "Info1") continue;  // form texts in every language
    SCOPED_TRACE(S(key));
    EXPECT_TRUE(HasOwnText(key, LanguageEnglish));
    EXPECT_TRUE(HasOwnText(key, LanguageFrench));
  }
}

// The texts as the system gives them, letter for letter.
TEST(Languages, GivenTextsAreExact) {
  struct Case {
    const char* key;
    // May be nullptr, which leaves the English text of that key uncompared here; the French one is
    // compared in every case.
    const char* en;
    const char* fr;
  };
  // Ampersands, dots, leading blanks and double spaces are part of the expected text, because the
  // comparison is byte for byte. The literals must stay UTF-8, as S yields UTF-8. In hints the
  // part before the bar may be empty, as in "|Draw tracks".
  const Case cases[] = {
      {"Datei1", "&File", "&Fichier"},
      {"Bearbeiten1", "&Edit", "&Edition"},
      {"Platine1", "&Board", "&Carte"},
      {"Funktionen1", "F&unctions", "F&onctions"},
      {"Optionen1", "&Options", "&Options"},
      {"Grundeinstellungen1", "General settings...", "Réglages généraux..."},
      {"Arbeitsverzeichnisse1", "Directories...", "Répertoires..."},
      {"Autospeichern1", "&AutoSave...", "Sauvegarde Automati&que..."},
      {"Index1", "&Index...", "&Index..."},
      {"SB_Standard", "Edit", "Editer"},
      {"SB_Line", "Track", "Piste"},
      {"SB_Circle", "Pad", "Pastille"},
      {"SB_Ring", "Circle", "Cercle"},
      {"SB_Rechteck", "Rectangle", "Rectangle"},
      {"SB_Polygon", "Zone", "Zone"},
      {"SB_Vieleck", "Special form", "Formes spéc."},
      {"SB_Connect", "Connections", "Connexions"},
      {"SB_AutoRoute", "Autoroute", "Autorouteur"},
      {"SB_Messen", "Measure", "Mesure"},
      {"SB_RealAnsicht", "Photoview", "Vue photo"},
      {"SB_Loetstopp", "Solder mask", "Masque soud."},
      {"L_Key_Strg", " CTRL ", " CTRL "},
      {"L_Key_Strg2", " = Grid off   ", " = Non grille   "},
      {"L_Key_Strg2.fine", " = Fine adjustment   ", " = Réglage fin   "},
      {"L_Key_Shift2", " = 1/2 grid   ", " = 1/2 grille   "},
      {"L_Key_Leer", " SPACE ", " ESPACE "},
      {"L_Key_Leer2", " = Change bend mode  ", " = Modifier le mode de tracé  "},
      {"SB_Line.hint", "|Draw tracks", "|Dessin de pistes"},
      {"SB_SMDPad.hint", "|Add SMD-pads", "|Ajouter pastilles-CMS"},
      {"SB_Test.hint", "|Test mode to check connected elements",
       "|Affiche tous les éléments connectés"},
      {"SB_K1.hint", "C1 = Copper - Top", "|Montrer / cacher couche C1"},
      {"SB_U.hint", "O = PCB-Outline", "|Montrer / cacher couche O (contour de la carte)"},
      {"SaveDialog.filter", "Layout files (*.kvb*)|*.kvb*|All Files (*.*)|*.*",
       "Fichiers Layout (*.kvb*)|*.kvb*|Tous les fichiers (*.*)|*.*"},
      {"SaveDrillDlg.filter", "Drill files (*.drl)|*.DRL", "Fichiers perçage (*.drl)|*.DRL"},
      {"Nullpunktsetzen1", "Set origin", "Origine"},
      {"hint.WheelClick", nullptr, "Cliquez et déplacez la souris pour modifier la valeur"},
      {"tool.Zoom", nullptr,
       "ZOOM:  Gauche=Zoom +  |  Droit=Zoom -  |  Clic gauche et dessiner zone = Sélectionner zone "
       "à zoomer"},
      {"tool.Circle", "CIRCLE:  Left click to select center, hold button and draw radius",
       "CERCLE:  Clic gauche de souris pour sélectionner le centre, maintenir le bouton et "
       "dessiner "
       "le rayon"},
      {"tool.Connections.second",
       "CONNECTION:  Select second pad for connection, abort with right mouse button",
       "CONNEXION:  Sélectionnez une seconde pastille pour la connexion, sortir avec clic droit de "
       "souris"},
      {"tool.Rectangle",
       "RECTANGLE:  Left click to select start point, hold button and draw rectangle",
       "RECTANGLE: Clic gauche de souris pour point de départ, maintenir le bouton et dessiner le "
       "rectangle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Needed because comparing a std::string with a null pointer is undefined behaviour.
    if (c.en) {
      EXPECT_EQ(S(Text(c.key, LanguageEnglish)), c.en);
    }
    EXPECT_EQ(S(Text(c.key, LanguageFrench)), c.fr);
  }
}

// Uses tables small enough to see which language answers: key a exists in all three, b in German
// and English, c in German alone. Asking French for them gives "fr a", "en b" and "de c".
TEST(Languages, MissingTextsFallBackFrenchToEnglishToGerman) {
  // One key=text pair per line. The line beginning with # must not produce a key named note, which
  // the lookup further down checks by getting the bare key back.
  SetTextTableForTesting(LanguageGerman, "a=de a\nb=de b\nc=de c\n# note=x\n");
  // After the C++ escapes are resolved, q is written in double quotes, which keep its outer blanks
  // and are dropped themselves. The table text of l is one\ntwo \\n: the first \n turns into a
  // line break, while the doubled backslash turns into a single one followed by a plain n.
  SetTextTableForTesting(LanguageEnglish, "a=en a\nb=en b\nq=\"  padded \"\nl=one\\ntwo \\\\n\n");
  // Ends in CR LF, so the expected "fr a" also shows that the carriage return does not become part
  // of the text.
  SetTextTableForTesting(LanguageFrench, "a=fr a\r\n");
  EXPECT_EQ(S(Text("a", LanguageFrench)), "fr a");
  EXPECT_EQ(S(Text("b", LanguageFrench)), "en b");  // a window without French shows English
  EXPECT_EQ(S(Text("c", LanguageFrench)), "de c");
  // English skips straight to German; the French table is not consulted on the way.
  EXPECT_EQ(S(Text("c", LanguageEnglish)), "de c");
  EXPECT_EQ(S(Text("a", LanguageGerman)), "de a");
  EXPECT_EQ(S(Text("q", LanguageEnglish)), "  padded ");
  EXPECT_EQ(S(Text("l", LanguageEnglish)), "one\ntwo \\n");
  EXPECT_EQ(S(Text("note", LanguageGerman)), "note");
  // A key found in no table comes back as its own name, so a forgotten text shows up on screen
  // instead of leaving a blank.
  EXPECT_EQ(S(Text("missing", LanguageFrench)), "missing");
  // A null QString brings the real tables back. Without this the tests that follow would look up
  // their texts in the small tables above and fail.
  for (int l : {0, 1, 2}) SetTextTableForTesting(l, QString());
  // The top menus that keep their form texts.
  EXPECT_EQ(Text("Extras1", LanguageFrench), Text("Extras1", LanguageGerman));
}

// The short forms take no language argument and use the number set last. Caption looks up the bare
// name, Hint adds ".hint", Filter adds ".filter" and Msg puts "msg." in front.
TEST(Languages, RunLanguageDrivesTheShortForms) {
  SetLanguageNumber(LanguageFrench);
  EXPECT_EQ(S(Caption("Datei1")), "&Fichier");
  EXPECT_EQ(S(Hint("SB_Line")), "|Dessin de pistes");
  EXPECT_EQ(S(Filter("SaveDrillDlg")), "Fichiers perçage (*.drl)|*.DRL");
  EXPECT_EQ(Msg("HelpNoViewer"), Text("msg.HelpNoViewer", LanguageFrench));
  // An out-of-range number selects German; it does not leave the French set above in force.
  SetLanguageNumber(9);
  EXPECT_EQ(LanguageNumber(), LanguageGerman);
  // Restores German explicitly, so later tests do not depend on how the out-of-range number was
  // handled.
  SetLanguageNumber(LanguageGerman);
}

// ReadLanguageNumber gets a folder, not a file path, and must return a usable number whatever the
// file holds.
TEST(Languages, LanguageNumberFromTheLanguageFile) {
  struct Case {
    const char* content;  // nullptr: no file
    int expected;
    // Whether the call must add something to the report list. A number outside 0 to 2 is reported,
    // while a missing file, section or key, or a value that is not a number, gives 0 silently.
    bool reported;
  };
  // The third case shows that section and key names match regardless of case and that CR LF line
  // ends are accepted. The last one has the right key under the wrong section, which counts as not
  // set.
  const Case cases[] = {
      {nullptr, 0, false},
      {"[Sprache]\nSprache=1\n", 1, false},
      {"[SPRACHE]\r\nsprache=2\r\n", 2, false},
      {"[Sprache]\nSprache=3\n", 0, true},
      {"[Sprache]\nSprache=-1\n", 0, true},
      {"[Sprache]\nSprache=English\n", 0, false},
      {"[Sprache]\n", 0, false},
      {"[Language]\nSprache=1\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    // A fresh folder per case, deleted at the end of the pass, so the case without a file cannot
    // pick up one written by another.
    QTemporaryDir dir;
    if (c.content) {
      // Lives in this inner block on purpose: its destructor flushes and closes the file before
      // ReadLanguageNumber opens it.
      QFile f(dir.filePath(LanguageFileName));
      // ASSERT leaves the whole test here, since the remaining checks mean nothing if the file
      // cannot be written.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    QStringList report;
    EXPECT_EQ(ReadLanguageNumber(dir.path(), &report), c.expected);
    EXPECT_EQ(!report.isEmpty(), c.reported);
  }
}

// A hint splits at the bar into a short and a long part; without a bar the whole text serves as
// both. A filter alternates description and pattern, and Qt wants the pairs joined by ";;" with
// the patterns in parentheses.
TEST(Languages, HintsAndFilters) {
  EXPECT_EQ(S(SplitHint("Save|Save the project").Short), "Save");
  EXPECT_EQ(S(SplitHint("Save|Save the project").Long), "Save the project");
  EXPECT_EQ(S(SplitHint("|Draw tracks").Short), "");
  EXPECT_EQ(S(SplitHint("C1 = Copper - Top").Short), "C1 = Copper - Top");
  EXPECT_EQ(S(SplitHint("C1 = Copper - Top").Long), "C1 = Copper - Top");
  EXPECT_EQ(S(FilterToQt("Layout files (*.kvb*)|*.kvb*|All Files (*.*)|*.*")),
            "Layout files (*.kvb*);;All Files (*.*)");
  // This description has no pattern in it, so the patterns are appended, with the semicolon
  // between them turned into a blank. The Layout description above already names its pattern and
  // is kept without a second one.
  EXPECT_EQ(S(FilterToQt("Pictures|*.bmp;*.gif")), "Pictures (*.bmp *.gif)");
}

// Only the edit, track, zone and connection cases depend on the state flags. A tool without help
// text, or a mode number not known here, must give an empty string and not a key name.
TEST(Languages, ToolHelpTextFollowsToolAndState) {
  struct Case {
    uint8_t mode;
    // The case rows fill these by position, so a reordering here must be repeated in the whole
    // table.
    bool node, drag, moving, draggingNode, start;
    const char* key;  // nullptr: empty text
  };
  // For ToolEdit the order of the decisions matters. A shown node cursor wins even during a drag.
  // A drag that moves the selection keeps the plain text, unless a node is being dragged, which
  // gives the frame text, as does a drag that moves nothing.
  const Case cases[] = {
      {ToolEdit, true, true, false, false, false, "tool.Edit.node"},
      {ToolEdit, false, false, false, false, false, "tool.Edit"},
      {ToolEdit, false, true, true, false, false, "tool.Edit"},
      {ToolEdit, false, true, true, true, false, "tool.Edit.frame"},
      {ToolEdit, false, true, false, false, false, "tool.Edit.frame"},
      {ToolTrack, false, true, false, false, false, "tool.Track.drawing"},
      {ToolTrack, false, false, false, false, false, "tool.Track"},
      {ToolZone, false, true, false, false, false, "tool.Zone.drawing"},
      {ToolZone, false, false, false, false, false, "tool.Zone"},
      {ToolConnections, false, false, false, false, false, "tool.Connections"},
      {ToolConnections, false, false, false, false, true, "tool.Connections.second"},
      {ToolPad, false, false, false, false, false, "tool.Pad"},
      {ToolSmdPad, false, false, false, false, false, "tool.SmdPad"},
      {ToolSpecialForm, false, false, false, false, false, nullptr},
      {ToolPhotoView, false, false, false, false, false, nullptr},
      {4, false, false, false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key ? c.key : "empty");
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(int(c.mode));
    TToolHelpState st;
    st.ToolMode = c.mode;
    st.NodeCursorShown = c.node;
    st.MouseDragActive = c.drag;
    st.MovingSelection = c.moving;
    st.DraggingNode = c.draggingNode;
    st.ConnectionStartChosen = c.start;
    for (int l : {0, 1, 2}) {
      const QString text = ToolHelpText(st, l);
      if (c.key) {
        EXPECT_EQ(S(text), S(Text(c.key, l)));
        // The comparison above would also pass if both sides fell back to the same other language
        // or to the bare key, so the text is required to exist in this language.
        EXPECT_TRUE(HasOwnText(c.key, l));
      } else {
        EXPECT_TRUE(text.isEmpty());
      }
    }
  }
  // Compares with the literal English sentence, while the loop above compares with whatever the
  // table returns for the key.
  TToolHelpState text;
  text.ToolMode = ToolText;
  EXPECT_EQ(S(ToolHelpText(text, LanguageEnglish)),
            "TEXT:  Place with left mouse button, abort with right mouse button");
}

// DecideHelpHint settles two things independently: whether the help line gets a new text, and
// which parts of the key legend are visible. Each case runs in all three languages, since the
// function looks up some texts itself.
TEST(Languages, HelpLineAndKeyLegend) {
  struct Case {
    const char* what;
    THelpHintInput in;
    // False means the line on screen stays as it is; the content of HelpLine is then not compared.
    bool setLine;
    const char* line;  // compared when setLine
    bool legend, shift, space;
    const char* ctrlKey;  // text key of L_Key_Strg2, when the legend is shown
  };
  // Builds the input from positional arguments to keep the rows short. ToolText is a fixed marker,
  // so a result of "tool text" proves that the line came from the tool and not from the hint under
  // the mouse.
  auto in = [](bool wheel, bool coarse, bool view, const char* hint, uint8_t mode, bool editDrag,
               bool drag) {
    THelpHintInput i;
    i.SpinWheelDragging = wheel;
    i.SpinWheelCoarse = coarse;
    i.MouseInView = view;
    i.ToolText = "tool text";
    i.LongHint = QString::fromUtf8(hint);
    i.ToolMode = mode;
    i.DraggingInEdit = editDrag;
    i.MouseDragActive = drag;
    return i;
  };
  // With the mouse in the view the tool text is used; outside it the hint of the control counts.
  // An empty hint or one like "%%%8000" changes nothing, and "KVBSPINEDIT" selects the wheel
  // texts. SPACE appears while a track or zone is drawn, but not when a pad is dragged. A coarse
  // wheel drag shows the legend with the CTRL entry for fine adjustment and without SHIFT and
  // SPACE; a fine one hides the legend.
  const Case cases[] = {
      {"track before the first click", in(false, false, true, "", ToolTrack, false, false), true,
       "tool text", true, true, false, "L_Key_Strg2"},
      {"track drawing", in(false, false, true, "", ToolTrack, false, true), true, "tool text", true,
       true, true, "L_Key_Strg2"},
      {"zone drawing", in(false, false, true, "", ToolZone, false, true), true, "tool text", true,
       true, true, "L_Key_Strg2"},
      {"pad dragging shows no SPACE", in(false, false, true, "", ToolPad, false, true), true,
       "tool text", true, true, false, "L_Key_Strg2"},
      {"edit without drag", in(false, false, true, "", ToolEdit, false, false), true, "tool text",
       false, false, false, nullptr},
      {"edit dragging", in(false, false, true, "", ToolEdit, true, true), true, "tool text", true,
       true, false, "L_Key_Strg2"},
      {"test tool", in(false, false, true, "", ToolTest, false, false), true, "tool text", false,
       false, false, nullptr},
      {"tool button hint", in(false, false, false, "Draw tracks", ToolTrack, false, false), true,
       "Draw tracks", false, false, false, nullptr},
      {"empty area keeps the text", in(false, false, false, "", ToolTrack, false, false), false,
       nullptr, false, false, false, nullptr},
      {"preset entry keeps the text", in(false, false, false, "%%%8000", ToolEdit, false, false),
       false, nullptr, false, false, false, nullptr},
      {"wheel of a numeric control", in(false, false, false, "KVBSPINEDIT", ToolEdit, false, false),
       true, "hint.WheelClick", false, false, false, nullptr},
      {"coarse wheel drag", in(true, true, false, "KVBSPINEDIT", ToolEdit, false, false), true,
       "hint.WheelDrag", true, false, false, "L_Key_Strg2.fine"},
      {"fine wheel drag", in(true, false, false, "KVBSPINEDIT", ToolEdit, false, false), true,
       "hint.WheelDrag", false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int l : {0, 1, 2}) {
      SCOPED_TRACE(l);
      const THelpHintResult r = DecideHelpHint(c.in, l);
      EXPECT_EQ(r.SetHelpLine, c.setLine);
      if (c.setLine) {
        // An expected line starting with "hint." is a text key and is looked up in the language
        // under test. Others, such as "tool text" or "Draw tracks", were passed in and must come
        // out unchanged in all languages.
        const QString expected = QString::fromLatin1(c.line).startsWith("hint.")
                                     ? Text(QString::fromLatin1(c.line), l)
                                     : QString::fromLatin1(c.line);
        EXPECT_EQ(S(r.HelpLine), S(expected));
      }
      EXPECT_EQ(r.LegendVisible, c.legend);
      EXPECT_EQ(r.ShiftShown, c.shift);
      EXPECT_EQ(r.SpaceShown, c.space);
      // A row without a key expects a hidden legend, so its CTRL text does not matter and is not
      // checked.
      if (c.ctrlKey) {
        EXPECT_EQ(S(r.CtrlText), S(Text(QString::fromLatin1(c.ctrlKey), l)));
      }
    }
  }
}

}  // namespace
