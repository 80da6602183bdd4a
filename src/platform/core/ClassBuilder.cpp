// ClassBuilder: filling a class's table (see ClassBuilder.h).
#include "platform/core/ClassBuilder.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace plat {

namespace detail {

void RaiseReadOnlyProperty() { throw EPropertyError("Property is read-only"); }

void InitClassInfo(TClassInfo& info, const char* name, const TClassInfo* parent) {
  info.Name = name;
  info.Parent = parent;
  if (parent != nullptr) {
    info.Published = parent->Published;
    info.Methods = parent->Methods;
    info.Handlers = parent->Handlers;
  }
}

TClassBuilderBase::PropRef TClassBuilderBase::AddProp(std::unique_ptr<TPropInfo> prop, bool published) {
  TPropInfo* raw = prop.release();  // tables live for the whole process
  raw->Published = published;
  if (!published) {
    fInfo.Declared.push_back(raw);
    return PropRef(raw);
  }
  for (auto& existing : fInfo.Published)
    if (SameText(existing->Name, raw->Name)) {
      // The replaced entry stays alive with the tables (another table may
      // point at it, and a table may publish one name twice).
      static auto* replaced = new std::vector<const TPropInfo*>();
      replaced->push_back(existing);
      existing = raw;
      return PropRef(raw);
    }
  fInfo.Published.push_back(raw);
  return PropRef(raw);
}

TClassBuilderBase::PropRef TClassBuilderBase::Publish(const char* name) {
  const TPropInfo* inherited = nullptr;
  for (const TPropInfo* p : fInfo.Declared)
    if (SameText(p->Name, name)) inherited = p;
  if (inherited == nullptr && fInfo.Parent != nullptr) inherited = FindDeclaredProp(*fInfo.Parent, name);
  if (inherited == nullptr)
    throw EPropertyError(std::string("Cannot publish ") + name + " in " + fInfo.Name + ": no such property");
  auto copy = std::make_unique<TPropInfo>(*inherited);
  return AddProp(std::move(copy), true);
}

void TClassBuilderBase::AddMethod(std::unique_ptr<TMethodEntry> method) {
  std::string key = LowerCase(method->Name);
  fInfo.Methods[key] = method.release();
}

void TClassBuilderBase::AddMessage(uint32_t id, TMessageHandler handler) { fInfo.Handlers[id] = handler; }

}  // namespace detail

}  // namespace plat
