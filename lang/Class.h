// The class registry: a name-to-factory table through which the data loader
// creates the sprites and dialogs a data script names.
//
// Making a class creatable by name is one line in the class table of the
// game layer, CLASS_TABLE in game/ClassRecords.cpp, in its place in the
// registration order (with the class's header included there):
//
//     X(WaveSprite) \    (one more continued line of the macro)
//
// The table defines one static ClassRecord<WaveSprite> named "WaveSprite"
// that registers itself before main runs. A static library drops object files
// nobody refers to, so the table also holds linkClassRecords(), which the
// program entry calls (and the tests that create classes by name): that keeps
// every record in the link. The class needs a default constructor and must
// answer getClassName() with the same name (LANG_CLASS does that).
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace lang {

class Hashtable;

class Class : public Object {
public:
    // Registers this record under `name`; the table holds a reference.
    explicit Class(const String& name);
    // Removes the name's newest entry; the table goes with the last record.
    ~Class() override;

    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // A new object of the record's class (reference count 1, the caller's).
    virtual Object* newInstance() = 0;

    const String& getName() const { return m_name; }

    // The record registered under exactly this name, borrowed; null if none.
    static Class* forName(const String& name);
    static Class* forName(const char* name);

    // Name to record; null while no record is registered.
    static Hashtable* classes;

    LANG_CLASS(Class, Object)

private:
    String m_name;
};

// The record of one registrable class T, made with T's default constructor.
template<typename T>
class ClassRecord final : public Class {
public:
    explicit ClassRecord(const char* name)
        : Class(String(name))
    {
    }

    Object* newInstance() override { return new T(); }
};

} // namespace lang
