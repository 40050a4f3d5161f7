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

#include "lang/Class.h"

#define CLASS_TABLE(X) \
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
