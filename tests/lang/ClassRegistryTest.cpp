// The class registry: records register at construction, the newest of a name
// wins, the table goes with the last record, and every record of the game's
// class table is found by name and makes an object of its class.
#include "game/ClassRecords.h"
#include "lang/Class.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using lang::Class;
using lang::ClassRecord;
using lang::ObjectRef;

namespace {

// Not in kCreatableByName, so the tests can register it under names of their own. Its getClassName
// gives "TestWidget" whatever name its record carries.
class TestWidget : public lang::Object {
public:
    LANG_CLASS(TestWidget, Object)
};

class OtherWidget : public lang::Object {
public:
    LANG_CLASS(OtherWidget, Object)
};

// The only classes a data script may create by name.
const char* const kCreatableByName[] = {
    "HulaGirlDialog", "InstructDialog", "LayoutPreview", "MainMenuDialog", "MenuMapDialog", "ModeEndDialog",
    "OptionsDialog", "PopUpMenuDialog", "SpinnerSprite", "Sprite", "AnimateSprite", "CardSprite",
    "RotateCardSprite", "WaveSprite", "NewFontSprite", "NumberSprite", "RectSprite", "RectButtonSprite",
    "TextSprite", "DialogSprite", "FancyContainer", "ButtonSprite",
};

// Class::classes is null while no record is registered, so null counts as zero records here.
int registeredCount()
{
    return Class::classes ? Class::classes->count() : 0;
}

} // namespace

TEST(ClassRegistry, EveryTableRecordIsFoundAndMakesItsClass)
{
    linkClassRecords();
    const auto& names = classRecordNames();
    std::set<std::string> seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::find_if(std::begin(kCreatableByName), std::end(kCreatableByName),
                        [&](const char* allowed) { return std::strcmp(allowed, name) == 0; })
            != std::end(kCreatableByName))
            << "not a class a data script may create";
        // The second member of insert's result is false for a name already in the set. A lookup
        // alone would not show a duplicate, since forName finds a record either way.
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        Class* record = Class::forName(name);
        // ASSERT leaves the whole test on a null record, because the next lines dereference it;
        // the EXPECT checks let the loop go on to further names.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->getName().c_str(), name);
        // newInstance hands over its one reference and ObjectRef takes it without adding another,
        // so the count below is 1 and the object goes at the end of each pass.
        ObjectRef<lang::Object> object(record->newInstance());
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->getClassName(), name);
        EXPECT_EQ(object->referenceCount(), 1);
    }
    EXPECT_EQ(registeredCount(), static_cast<int>(names.size())) << "only the table registers records";
}

TEST(ClassRegistry, RecordsRegisterAndLeave)
{
    // Other records may already be registered when this test runs, so the checks compare with this
    // count and not with zero.
    int before = registeredCount();
    {
        ClassRecord<TestWidget> widget("TestWidget");
        EXPECT_EQ(registeredCount(), before + 1);
        EXPECT_STREQ(widget.getClassName(), "Class");
        EXPECT_TRUE(widget.instanceOf("Class"));
        EXPECT_TRUE(widget.instanceOf("Object"));

        Class* found = Class::forName("TestWidget");
        // Compares addresses: forName returns the registered record itself.
        ASSERT_EQ(found, &widget);
        EXPECT_EQ(Class::forName("testwidget"), nullptr) << "exact, case-sensitive names";
        EXPECT_EQ(Class::forName("TestWidge"), nullptr);
        EXPECT_EQ(Class::forName(lang::String("TestWidget")), &widget);

        ObjectRef<lang::Object> made(found->newInstance());
        EXPECT_STREQ(made->getClassName(), "TestWidget");
        EXPECT_EQ(made->referenceCount(), 1);
    }
    EXPECT_EQ(Class::forName("TestWidget"), nullptr);
    EXPECT_EQ(registeredCount(), before);
    // Only when nothing else was registered was this record the last one; otherwise the table must
    // stay for the others.
    if (before == 0) {
        EXPECT_EQ(Class::classes, nullptr) << "the table goes with the last record";
    }
}

TEST(ClassRegistry, NewestRecordOfANameWins)
{
    ClassRecord<TestWidget> older("Widget");
    {
        // Both records carry the name "Widget" but make different classes, so the class name of
        // the made object tells which record answered. The inner scope ends this record first and
        // uncovers the older one.
        ClassRecord<OtherWidget> newer("Widget");
        ObjectRef<lang::Object> made(Class::forName("Widget")->newInstance());
        EXPECT_STREQ(made->getClassName(), "OtherWidget");
    }
    ObjectRef<lang::Object> made(Class::forName("Widget")->newInstance());
    EXPECT_STREQ(made->getClassName(), "TestWidget");
}
