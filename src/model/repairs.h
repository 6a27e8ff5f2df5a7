#pragma once
// Repairs and conversions run on object lists after a project file has been
// read (and partly before one is written): they bring old or inconsistent data
// into the shape the rest of the editor expects.

#include <QString>
#include <functional>

#include "model/board.h"
#include "model/context.h"
#include "model/objekt.h"
#include "model/project_file.h"

// Removes tracks and zones with fewer than 2 points, objects of layer 0 or kind
// 0 and texts without strokes; takes the via flag from pads on silkscreen and
// orders the radii of rings. True when an object was removed.
bool CleanupObjects(TObjektList& list);
// Whether CleanupObjects would remove or change this object.
bool NeedsCleanup(const TObjekt& p);

// Through-hole flags and thermal connections only on copper; pads without
// individual spokes get the layer-1 spokes on every copper layer.
void NormalizePadSettings(TObjektList& list);
void NormalizePadSettingsOf(TObjekt& p);

// Arcs whose two angles are both below 1000 came from files that stored
// degrees: they become millidegrees.
void ScaleOldArcAngles(TObjektList& list);
void ScaleOldArcAnglesOf(TObjekt& p);

// Old files carry no outline points: pads and SMD pads get theirs, then the old
// two-point lines become tracks.
void BuildPadOutlines(TObjektList& list);
void ConvertOldLines(TObjektList& list);

// Very old files numbered the copper layers the other way round.
void SwapCopperLayers(TObjektList& list);

// Version-1 files grouped by component number: each component of two or more
// objects becomes one group, and no object keeps its number.
void BauteileToGroups(TObjektList& list);

// Old TrueType texts become vector texts of about the same size at the same
// place. screenDpi is the resolution their heights were measured in; the
// context supplies the active layer and clearance of the new strokes.
void ConvertOldTexts(const TContext& ctx, TObjektList& list, double screenDpi);
// A text with no stroke that has a point.
bool IsEmptyText(const TObjekt& p);
// Component labels whose component has nothing but labels: hidden ones go,
// shown ones become plain texts.
void RemoveOrphanParts(TObjektList& list);
// RemoveOrphanParts for a reader that has already cleared every Mark and
// gathered, on its way through the list, the component labels and which
// component numbers have a member other than a label.
void RemoveOrphanLabels(TObjektList& list, const std::vector<TObjekt*>& labels,
                        const std::vector<bool>& hasMember);
// Both of the above on every board from firstBoard on. ctx is the working state
// of the current board; each other board lends its own active layer.
void ConvertOldTextsAllBoards(const TContext& ctx, TProjekt& projekt, double screenDpi,
                              int firstBoard = 0);

// Warning shown after loading a file of a version below 4.
TMessageText LayerSwapNotice(int language);

// Takes every object for which drop holds out of the list and frees it; links
// and route ends of the remaining objects that named it are dropped with it.
// Returns the number removed.
size_t RemoveObjekts(TObjektList& list, const std::function<bool(const TObjekt&)>& drop);
