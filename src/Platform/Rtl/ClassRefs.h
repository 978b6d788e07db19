// Class references: a pointer to one const object per class, standing for the class itself.
//
// Where class functions call each other and descendants override some of them (a page's
// identifier built from its parent path, which a descendant changes), the class objects form
// a chain of their own: each class's object derives from its base class's object and
// overrides the class functions it changes, so a base class function that calls another
// dispatches to the descendant's version. The chain also answers "inherits from".
//
//   class TPageClass : public TClassRef { ... virtual QString OptionsID() const; ... };
//   class TEditingPageClass : public TPageClass { KYX_CLASS_REF(TEditingPageClass, TPageClass) ... };
//   const TPageClass* c = ClassRefOf<TEditingPageClass>();
#pragma once

#include <QString>

namespace kyx {

class TClassRef {
public:
  virtual ~TClassRef() = default;
  virtual QString ClassName() const = 0;
  // The class object of the base class; nullptr for the root of a chain.
  virtual const TClassRef* ClassParent() const = 0;
  // Whether this class is Base or descends from it.
  bool InheritsFrom(const TClassRef* Base) const {
    for (const TClassRef* c = this; c; c = c->ClassParent())
      if (c == Base) return true;
    return false;
  }
};

// The one class object of class-reference type T.
template <typename T>
const T* ClassRefOf() {
  static const T classRef;
  return &classRef;
}

// Declares a class object's name and base: Self derives from Base (a TClassRef chain). What
// follows the macro is private until an access specifier says otherwise.
#define KYX_CLASS_REF(Self, Base)                                                          \
public:                                                                                    \
  QString ClassName() const override { return QStringLiteral(#Self); }                    \
  const ::kyx::TClassRef* ClassParent() const override { return ::kyx::ClassRefOf<Base>(); } \
                                                                                           \
private:

// Declares the root of a chain.
#define KYX_CLASS_REF_ROOT(Self)                                              \
public:                                                                       \
  QString ClassName() const override { return QStringLiteral(#Self); }       \
  const ::kyx::TClassRef* ClassParent() const override { return nullptr; }  \
                                                                              \
private:

}  // namespace kyx
