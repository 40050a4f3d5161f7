// The pure interface of the first thirteen operations every object answers;
// Object and Runnable both derive from it.
#pragma once

namespace lang {

class Object;
class String;

class ObjectI {
public:
    virtual int addRef() = 0;
    virtual void release() = 0;
    virtual int lock() = 0;
    virtual void unlock() = 0;
    virtual int hashCode() = 0;
    virtual bool equals(Object* other) = 0;
    virtual String toString() = 0;
    virtual void wait(int ms) = 0;
    virtual void wait() = 0;
    virtual void notify() = 0;
    virtual void notifyAll() = 0;
    virtual bool instanceOf(const char* name) = 0;
    virtual const char* getClassName() = 0;

protected:
    ~ObjectI() = default;
};

} // namespace lang
