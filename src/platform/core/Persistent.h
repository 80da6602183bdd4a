// TPersistent: objects that can be assigned to one another and streamed.
#pragma once

#include <string>

#include "platform/core/Object.h"

namespace plat {

class TFiler;

class TPersistent : public TObject {
  KIV_CLASS(TPersistent, TObject)
public:
  // Copies `source` into this object. The default asks the source to assign
  // itself (AssignTo); when neither side knows the other, raises EConvertError
  // "Cannot assign a <source class> to a <this class>" ("nil" for no source).
  virtual void Assign(TPersistent* source);
  // The dotted path of this object from its owning component ("Form1.Button1.Font").
  virtual std::string GetNamePath() const;

protected:
  virtual void AssignTo(TPersistent* dest);
  // Declares unpublished data (DefineProperty / DefineBinaryProperty) for streaming.
  virtual void DefineProperties(TFiler& filer);
  // The object that owns this one for naming purposes.
  virtual TPersistent* GetOwner() const { return nullptr; }
  [[noreturn]] void AssignError(TPersistent* source);

  friend class TReader;
  friend class TWriter;
  friend class TFiler;
};

}  // namespace plat
