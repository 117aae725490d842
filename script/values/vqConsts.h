// System constants: the names every Talvo program may use without declaring them (the colour
// names, the report device types, nil and Null). They come from provider classes registered with
// the constant type manager, which asks the providers in registration order; name resolution asks
// it after a program's own and the code module's constants, and the code editor lists every
// provider's rows.
//
// Ownership: the manager owns one instance of every registered provider class. Every successful
// lookup makes a new value that belongs to the caller.
//
// Threads: the providers are made at start-up, and every operation of the manager runs under its
// lock, so a compile on a print thread never races a registration.
//
//   TOwned<TvqValue> value;
//   if (vqIsSystemConstant(u"clRed", value)) ... value->AsString() == "255"
#pragma once

#include <string_view>

#include "core/kwCollectionBase.h"
#include "script/tokenizer/vqLngInf.h"
#include "script/values/vqClassValue.h"

namespace quillary {

// A provider of system constants.
class TvqConstantTypeInfo : public TObject {
  QUILLARY_CLASS(TvqConstantTypeInfo, TObject)
 public:
  // One row per constant for the code editor.
  virtual void AddLangInfo(TvqLangInfoList* aLangInfoList) = 0;
  // A new value for the named constant; False (and no value) when the provider does not know it.
  virtual bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) = 0;

 protected:
  ~TvqConstantTypeInfo() override = default;
};

using TvqConstantTypeInfoClass = TClass;

// The platform's colour names with clDkGray and clLtGray added.
class TvqConstantTypeInfo_Colors : public TvqConstantTypeInfo {
  QUILLARY_CLASS(TvqConstantTypeInfo_Colors, TvqConstantTypeInfo)
 public:
  void AddLangInfo(TvqLangInfoList* aLangInfoList) override;
  bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) override;
  void AddColorsCallback(const String& aName);
  bool GetColorValue(const String& aName, Integer& aColor);

 protected:
  ~TvqConstantTypeInfo_Colors() override = default;

 private:
  TvqLangInfoList* FLangInfoList = nullptr;  // set only while AddLangInfo runs
};

// The report device types (text values).
class TvqConstantTypeInfo_DeviceTypes : public TvqConstantTypeInfo {
  QUILLARY_CLASS(TvqConstantTypeInfo_DeviceTypes, TvqConstantTypeInfo)
 public:
  void AddLangInfo(TvqLangInfoList* aLangInfoList) override;
  bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) override;

 protected:
  ~TvqConstantTypeInfo_DeviceTypes() override = default;
};

// nil: an object value without object.
class TvqConstantTypeInfo_Object : public TvqConstantTypeInfo {
  QUILLARY_CLASS(TvqConstantTypeInfo_Object, TvqConstantTypeInfo)
 public:
  void AddLangInfo(TvqLangInfoList* aLangInfoList) override;
  bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) override;

 protected:
  ~TvqConstantTypeInfo_Object() override = default;
};

// Null: a variant value holding Null.
class TvqConstantTypeInfo_Variant : public TvqConstantTypeInfo {
  QUILLARY_CLASS(TvqConstantTypeInfo_Variant, TvqConstantTypeInfo)
 public:
  void AddLangInfo(TvqLangInfoList* aLangInfoList) override;
  bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue) override;

 protected:
  ~TvqConstantTypeInfo_Variant() override = default;
};

// The registered provider classes, in registration order (a class registered twice is listed twice).
class TvqConstantTypeinfoClasses : public TkwClassCollectionBase {
  QUILLARY_CLASS(TvqConstantTypeinfoClasses, TkwClassCollectionBase)
 public:
  TvqConstantTypeinfoClasses();
  // Raises EListError for a bad index.
  TvqConstantTypeInfoClass GetItemForIndex(Integer aIndex) const;
};

// One provider instance per registered class, in the same order; owns its items.
class TvqConstantTypeInfos : public TkwCollectionBase {
  QUILLARY_CLASS(TvqConstantTypeInfos, TkwCollectionBase)
 public:
  TvqConstantTypeInfos();
  Integer Add(TvqConstantTypeInfo* aItem);
  // Frees the item.
  void Delete(Integer aIndex);
  // Raises EListError for a bad index.
  TvqConstantTypeInfo* GetItems(Integer aIndex) const;
  // Frees the item; answers its former index, -1 when absent.
  Integer Remove(TvqConstantTypeInfo* aItem);
};

// Class-level access to the providers.
class TvqConstantTypeManager {
 public:
  // Appends the class and, once the instances exist, an instance of it. A class that does not
  // descend from TvqConstantTypeInfo is ignored.
  static void RegisterClass(TvqConstantTypeInfoClass aTypeInfoClass);
  // Removes the first listing of the class and the instance at its position.
  static void UnRegisterClass(TvqConstantTypeInfoClass aTypeInfoClass);
  // Made on first use.
  static TvqConstantTypeinfoClasses* GetClasses();
  // Made on first use, with one instance of every registered class.
  static TvqConstantTypeInfos* GetInstances();
  // Asks every provider in order; the first that knows the name answers.
  static bool GetConstantValue(const String& aName, TOwned<TvqValue>& aValue);
  // Unit shut-down: frees the instances and both lists.
  static void FreeLists();
};

// A language-information list filled with every provider's rows, in provider order.
class TvqConstantInfoList : public TvqLangInfoList {
  QUILLARY_CLASS(TvqConstantInfoList, TvqLangInfoList)
 public:
  TvqConstantInfoList();
  void Initialize();
};

struct TvqStringMapEntry {
  std::u16string_view Value;
  std::u16string_view Name;
};

// Constant name to the device type name the report library knows.
inline constexpr TvqStringMapEntry cDeviceTypesMap[24] = {
    {u"ArchiveFile", u"dtArchive"},
    {u"Screen", u"Screen"},
    {u"Printer", u"dtPrinter"},
    {u"TextFile", u"dtTextFile"},
    {u"ReportTextFile", u"dtReportTextFile"},
    {u"PDF", u"dtPDF"},
    {u"PDFA", u"dtPDFA"},
    {u"PDFA2", u"dtPDFA2"},
    {u"PDFA3", u"dtPDFA3"},
    {u"PDFA3ZUGFeRD", u"dtPDFA3ZUGFeRD"},
    {u"HTMLFile", u"HTMLFile"},
    {u"RTF", u"dtRTF"},
    {u"DOC", u"dtDOC"},
    {u"DOCFORM", u"dtDOCFORM"},
    {u"XLSData", u"dtXLSData"},
    {u"XLSReport", u"dtXLSReport"},
    {u"XlsxData", u"dtXlsxData"},
    {u"XlsxReport", u"dtXlsxReport"},
    {u"BMP", u"dtBMP"},
    {u"JPEG", u"dtJPEG"},
    {u"GIF", u"dtGIF"},
    {u"PNG", u"dtPNG"},
    {u"TIFF", u"dtTIFF"},
    {u"MetaFile", u"dtMetaFile"},
};

// A new value for a system constant; False and no value when no provider knows the name.
bool vqIsSystemConstant(const String& aName, TOwned<TvqValue>& aValue);

// nil is an object value, made by the binding room, which registers the maker at start-up. Until
// then nil is not found.
using TvqNilValueMaker = TvqValue* (*)();
void vqRegisterNilValueMaker(TvqNilValueMaker aMaker);
TvqNilValueMaker vqNilValueMaker();

// Unit start-up: registers the four providers (colours, device types, object, variant), makes
// their instances and answers name resolution's system-constant lookups; shut-down undoes it.
void InitializeVqConst();
void FinalizeVqConst();

}  // namespace quillary
