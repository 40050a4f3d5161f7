// The class table. Its records are static objects of this one file, so they
// are built (and registered) in the order written here before main runs, and
// leave the registry in the reverse order at exit.
//
// The full table, in its registration order: HulaGirlDialog, InstructDialog,
// LayoutPreview, MainMenuDialog, MenuMapDialog, ModeEndDialog, OptionsDialog,
// PopUpMenuDialog, SpinnerSprite, Sprite, AnimateSprite, CardSprite,
// RotateCardSprite, WaveSprite, NewFontSprite, NumberSprite, RectSprite,
// RectButtonSprite, TextSprite, DialogSprite, FancyContainer, ButtonSprite.
// No other class can be created by name. A class joins the table when it
// exists: include its header below and add its "X(Name) \" line to
// CLASS_TABLE in its place.
#include "game/ClassRecords.h"

#include "game/HulaGirlDialog.h"
#include "game/InstructDialog.h"
#include "game/LayoutPreview.h"
#include "game/MainMenuDialog.h"
#include "game/MenuMapDialog.h"
#include "game/ModeEndDialog.h"
#include "game/OptionsDialog.h"
#include "game/PopUpMenuDialog.h"
#include "lang/Class.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CardSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/FancyContainer.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RectSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/SpinnerSprite.h"
#include "sprite/Sprite.h"
#include "sprite/TextSprite.h"
#include "sprite/WaveSprite.h"

#define CLASS_TABLE(X) \
    X(HulaGirlDialog) \
    X(InstructDialog) \
    X(LayoutPreview) \
    X(MainMenuDialog) \
    X(MenuMapDialog) \
    X(ModeEndDialog) \
    X(OptionsDialog) \
    X(PopUpMenuDialog) \
    X(SpinnerSprite) \
    X(Sprite) \
    X(AnimateSprite) \
    X(CardSprite) \
    X(RotateCardSprite) \
    X(WaveSprite) \
    X(NewFontSprite) \
    X(NumberSprite) \
    X(RectSprite) \
    X(RectButtonSprite) \
    X(TextSprite) \
    X(DialogSprite) \
    X(FancyContainer) \
    X(ButtonSprite) \
    /* end of the table */

namespace {

#define DEFINE_RECORD(Name) lang::ClassRecord<Name> Name##Record(#Name);
CLASS_TABLE(DEFINE_RECORD)
#undef DEFINE_RECORD

} // namespace

void linkClassRecords()
{
}

const std::vector<const char*>& classRecordNames()
{
#define RECORD_NAME(Name) #Name,
    static const std::vector<const char*> names { CLASS_TABLE(RECORD_NAME) };
#undef RECORD_NAME
    return names;
}
