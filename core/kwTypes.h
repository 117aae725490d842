// kwTypes: the vocabulary that corelib, the scripting runtime and the report library share:
// enumerations and their sets, the method types of report events, geometry, page-index and
// engine-state records, two constants, the product's exceptions and TkwTypeConverter.
//
// Value names and ordinals are stored in templates and named by scripts; never reorder them.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/exceptions.h"
#include "platform/base/interface.h"
#include "platform/base/method.h"
#include "platform/base/object.h"
#include "platform/base/set.h"
#include "platform/base/typeinfo.h"
#include "platform/base/types.h"

namespace quillary {

// Used below only as pointers or references, so forward declarations are enough here; code that
// calls into these classes has to include their headers itself.
class TComponent;
class TStrings;
class TStream;
class Variant;

// ---------------------------------------------------------------------------------------------
// Enumerations (one byte each; the ordinal is the position from 0)

QUILLARY_ENUM(TkwFontAttributeType, faFontName, faFontSize);
// Stored values and set bits depend on the ordinals, so a new value goes at the end of its list.
// The ct prefix is shared with TkwColorButtonType and TkwCalcType; the names differ, but the same
// ordinal means something else in each.
QUILLARY_ENUM(TkwCollationType, ctANSI, ctASCII, ctBinary, ctVariant);
QUILLARY_ENUM(TkwColorButtonType, ctFont, ctLine, ctFill, ctHighlight);
QUILLARY_ENUM(TkwColorPaletteType, ptFont, ptLine, ptFill, ptHighlight, ptCustom);
// Left, centre, right here, but TkwTextAlignment runs left, right, centred, full: ordinal 1 is
// ahCenter in one and taRightJustified in the other, so convert by name.
QUILLARY_ENUM(TkwAlignHorizontalType, ahLeft, ahCenter, ahRight);
QUILLARY_ENUM(TkwAlignVerticalType, avTop, avCenter, avBottom);
QUILLARY_ENUM(TkwAlignType, asAlignLeftEdges, asAlignVerticalCenters, asAlignRightEdges, asAlignTopEdges,
              asAlignHorizontalCenters, asAlignBottomEdges, asSpaceHorizontally, asSpaceVertically,
              asCenterHorizontally, asCenterVertically);
QUILLARY_ENUM(TkwSizeType, asShrinkWidth, asGrowWidth, asShrinkHeight, asGrowHeight);
QUILLARY_ENUM(TkwDirectionType, dtUp, dtDown, dtLeft, dtRight);
QUILLARY_ENUM(TkwAnchorType, atLeft, atTop, atRight, atBottom);
// Twelve values, 0 to 11, which is why TkwBandTypes is 16 bits wide. btNotKnown is the last one
// rather than 0, so a zeroed value reads as btHeader.
QUILLARY_ENUM(TkwBandType, btHeader, btTitle, btColumnHeader, btGroupHeader, btDetail, btGroupFooter,
              btColumnFooter, btSummary, btFooter, btPageSummary, btPageStyle, btNotKnown);
QUILLARY_ENUM(TkwBorderPositionType, bpLeft, bpTop, bpRight, bpBottom);
QUILLARY_ENUM(TkwBarCodeType, bcUPC_A, bcUPC_E, bcEAN_13, bcEAN_8, bcInt2of5, bcCode128, bcCode39,
              bcIntelligentMail, bcPostnet, bcFIM, bcCodabar, bcMSI);
QUILLARY_ENUM(TkwBarCodeOrientation, orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop);
QUILLARY_ENUM(Tkw2DBarCodeType, bcPDF417, bcMaxicode, bcQRCode, bcDataMatrix, bcAztecCode);
QUILLARY_ENUM(TkwBreakType, btDataField, btCustomField);
QUILLARY_ENUM(TkwBoundsLockStateType, kwblLeft, kwblTop, kwblWidth, kwblHeight);
QUILLARY_ENUM(TkwCacheType, kwctMemory, kwctFile);
QUILLARY_ENUM(TkwCacheActionType, kwcaCreate, kwcaWrite, kwcaRead, kwcaDump, kwcaFree,
              kwcaSetCacheableProperties, kwcaSetCacheCount);
// Much like TkwVarType but not interchangeable by ordinal: that list has vtDocumentName at 2, so
// ctPageCount is 3 and vtPageCount is 4.
QUILLARY_ENUM(TkwCalcType, ctDate, ctDateTime, ctPrintDateTime, ctPageCount, ctPageSet, ctPageSetDesc,
              ctPageNo, ctPageNoDesc, ctTime, ctCustom);
QUILLARY_ENUM(TkwColorReductionType, crWebSafe, crOptimized, crOptimizedWin, crGrayscale);
QUILLARY_ENUM(TkwGuidCollationType, gcMSSQLServer, gcMSAccess, gcGuid, gcString);
QUILLARY_ENUM(TkwNullCollationType, ncNullsFirst, ncNullsLast);
// Nineteen values end with dtOther at 18, past bit 15, so TkwDatabaseTypes takes 32 bits. The dt
// prefix also serves TkwDataType and TkwDirectionType.
QUILLARY_ENUM(TkwDatabaseType, dtAdvantage, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE, dtSybaseASA,
              dtOracle, dtParadox, dtElevateDB, dtDBISAM, dtFlashFiler, dtMySQL, dtSQLite, dtApollo,
              dtPostgreSQL, dtNexusDB, dtFirebird, dtInformix, dtOther);
QUILLARY_ENUM(TkwDataPipelineStateType, kwdaFirstRecord, kwdaLastRecord, kwdaNoRecords);
// dtNotKnown is 17 and dtGUID follows it at 18, so dtNotKnown is no upper bound for a loop over
// the types. A zeroed value reads as dtBoolean.
QUILLARY_ENUM(TkwDataType, dtBoolean, dtDate, dtTime, dtDateTime, dtInteger, dtSingle, dtDouble, dtExtended,
              dtCurrency, dtChar, dtString, dtLargeInt, dtVariant, dtLongint, dtBLOB, dtMemo, dtGraphic,
              dtNotKnown, dtGUID);
QUILLARY_ENUM(TkwDataEditType, kwemAll, kwemPreview, kwemTables, kwemFields, kwemCalcs, kwemSearch, kwemGroup,
              kwemGroupSearch, kwemSort, kwemLink, kwemText);
QUILLARY_ENUM(TkwDBCalcType, dcCount, dcSum, dcMinimum, dcMaximum, dcAverage);
QUILLARY_ENUM(TkwDesignerStateType, dsModal, dsUndelete, dsBeginDrag, dsDraggingControl, dsDraggingBand,
              dsBounding, dsAdditiveBounding, dsSizingControl, dsDeleting, dsUndeleting, dsSelectionChanged,
              dsDestroying, dsPreviewing, dsOutline, dsPrinting, dsSettingReport, dsUpdating,
              dsRestoringReportState, dsSavingReportState);
QUILLARY_ENUM(TkwDesignStateType, kwpcDesigning, kwpcDesignPreviewing, kwpcDesignPrinting, kwpcDisplayData,
              kwpcCopying, kwpcPasting, kwpcLoading, kwpcTemplateLoading, kwpcTemplateSaving, kwpcUpdating,
              kwpcCreating, kwpcEmpty);
QUILLARY_ENUM(TkwDeviceType, dvPrinter, dvScreen, dvFile, dvArchive);
QUILLARY_ENUM(TkwDeviceActionType, kwdvCancelJob, kwdvEndJob, kwdvGetPageRequest, kwdvReceivePage,
              kwdvStartJob, kwdvReset);
QUILLARY_ENUM(TkwDialogType, kwdtOpen, kwdtSave);
QUILLARY_ENUM(TkwDuplexType, dpNone, dpVertical, dpHorizontal, dpDefault);
// Ordinal 8, esEndSection, needs a ninth bit, so TkwEngineStates is two bytes. TkwEngineSaveRec
// keeps such states as separate flags in another order.
QUILLARY_ENUM(TkwEngineStateType, esInitialized, esFirstPass, esSecondPass, esNoData, esPrintingTitle,
              esPrintingSummary, esStartSection, esGenerateSection, esEndSection);
QUILLARY_ENUM(TkwFileType, ftComma, ftTab, ftSemicolon, ftSpace, ftFixedLength, ftCustDelimiter, ftCustom);
QUILLARY_ENUM(TkwFontToImageType, ftAllFontsAsText, ftAllFontsAsImages, ftStandardFontsAsText,
              ftEnumeratedFontsAsText, ftEnumeratedFontsAsImages);
QUILLARY_ENUM(TkwFormatType, ftBinary, ftASCII);
QUILLARY_ENUM(TkwFrameStyleType, fsDashed, fsSolid);
QUILLARY_ENUM(TkwGradientStyle, gsNone, gsHorizontal, gsVertical);
QUILLARY_ENUM(TkwImageOutputType, otJPEG, otGIF);
QUILLARY_ENUM(TkwLanguageType, lgDefault, lgDanish, lgDutch, lgEnglish, lgFrench, lgGerman, lgItalian,
              lgPortugueseBrazil, lgPortuguese, lgSpanish, lgSpanishMexico, lgSwedish, lgNorwegian, lgCustom);
QUILLARY_ENUM(TkwLinePositionType, lpTop, lpBottom, lpLeft, lpRight, lpDiagLeft, lpDiagRight);
QUILLARY_ENUM(TkwLineStyleType, lsSingle, lsDouble);
QUILLARY_ENUM(TkwLocateOption, kwloCaseInsensitive, kwloPartialKey);
QUILLARY_ENUM(TkwNoDataBehaviorType, ndMessageDialog, ndMessageOnPage, ndBlankPage, ndBlankReport);
QUILLARY_ENUM(TkwOperationType, kwopRemove, kwopActiveChange, kwopDataChange, kwopUserNameChange, kwopNew,
              kwopLanguageChange, kwopProgramChange, kwopSetValue);
QUILLARY_ENUM(TkwOutlineNodeType, ntRoot, ntReport, ntSubReport, ntGroup, ntPage, ntNoOutline, ntOther);
// psNone is 6, not 0; a zeroed value means psAll. psIncremental comes after it, so a test for
// values below psNone leaves it out.
QUILLARY_ENUM(TkwPageSettingType, psAll, psPageList, psSinglePage, psFirstPage, psLastPage, psPageRange,
              psNone, psIncremental);
QUILLARY_ENUM(TkwPageRangeType, prAll, prOddPages, prEvenPages);
QUILLARY_ENUM(TkwPassSettingType, psOnePass, psTwoPass);
QUILLARY_ENUM(TkwPDFEmbedFontOption, efAllFonts, efFontList, efUseSubset);
QUILLARY_ENUM(TkwPDFFontType, pfType0, pfType1, pfTrueType, pfCID);
QUILLARY_ENUM(TkwPDFSourceType, psFile, psStream, psDataPipeline);
QUILLARY_ENUM(TkwPDFPrintBehaviorType, pbPDFSection, pbPDFFixed);
// The ordinal is not the key length: kl128Bit is 1 and kl256Bit is 2.
QUILLARY_ENUM(TkwKeyLengthType, kl40Bit, kl128Bit, kl256Bit);
QUILLARY_ENUM(TkwEncryptionType, etRC4, etAES);
QUILLARY_ENUM(TkwFontEncoding, feAnsi, feUnicode);
QUILLARY_ENUM(TkwPrintBehaviorType, pbChild, pbSection, pbFixed);
// Start and end of each scope are neighbours, start on the even ordinal; kwpcOnTraversal, 8,
// stands alone and makes the set two bytes wide.
QUILLARY_ENUM(TkwPrintConditionType, kwpcStartOfReport, kwpcEndOfReport, kwpcStartOfPage, kwpcEndOfPage,
              kwpcStartOfColumn, kwpcEndOfColumn, kwpcStartOfGroup, kwpcEndOfGroup, kwpcOnTraversal);
QUILLARY_ENUM(TkwPrinterCapType, pcPaperNames, pcPapers, pcPaperWidths, pcPaperHeights, pcBinNames, pcBins);
QUILLARY_ENUM(TkwPrintHeightType, phStatic, phDynamic);
QUILLARY_ENUM(TkwPrintTimesType, ptZero, ptOne, ptRepeat, ptCount);
QUILLARY_ENUM(TkwPropEditType, etAutoEdit, etEdit, etFieldList, etDataPipelineList, etValueList);
QUILLARY_ENUM(TkwMenuItemType, mtBoolean, mtDialog, mtEnumerated);
QUILLARY_ENUM(TkwRangeBeginType, rbFirstRecord, rbLastRecord, rbCurrentRecord);
QUILLARY_ENUM(TkwRangeEndType, reFirstRecord, reLastRecord, reCurrentRecord, reCount);
QUILLARY_ENUM(TkwTalvoInterfaceOption, riDialog, riNotebookTab);
QUILLARY_ENUM(TkwTalvoOption, roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals,
              roEditGlobals);
QUILLARY_ENUM(TkwResolutionType, kwrtHorizontal, kwrtVertical);
QUILLARY_ENUM(TkwSaveToType, stDatabase, stFile);
// Fourteen values in a 16-bit set, two bits spare. Most operators stand next to their opposite,
// but not those from 2 to 5: the opposite of soLessThan, 2, is soGreaterThanOrEqualTo, 5, so
// negation cannot be done by flipping the low bit.
QUILLARY_ENUM(TkwSearchOperatorType, soEqual, soNotEqual, soLessThan, soLessThanOrEqualTo, soGreaterThan,
              soGreaterThanOrEqualTo, soLike, soNotLike, soBetween, soNotBetween, soInList, soNotInList,
              soBlank, soNotBlank);
QUILLARY_ENUM(TkwLogicalOperatorType, loAnd, loOr, loNot);
QUILLARY_ENUM(TkwSortOrderType, soAscending, soDescending, soNone);
// Twenty-nine values, scLabel at 0 to scDBCheckbox at 28, leave three free bits in
// TkwShowComponents; a thirty-third value would outgrow its four bytes.
QUILLARY_ENUM(TkwShowComponent, scLabel, scMemo, scRichText, scCalc, scImage, scShape, scLine, scBarCode,
              scTeeChart, scDBText, scDBMemo, scDBRichText, scDBCalc, scDBImage, scDBBarCode, scDBTeeChart,
              scRegion, scSubReport, scSystemVariable, scVariable, scPageBreak, sc2DBarCode, scDB2DBarCode,
              scPaintBox, scTableGrid, scGMap, scCrosstab, scCheckbox, scDBCheckbox);
QUILLARY_ENUM(TkwSQLType, sqBDELocal, sqSQL1, sqSQL2);
QUILLARY_ENUM(TkwSubReportActionType, kwsrReset, kwsrExpandDrillDowns, kwsrCollapseDrillDowns,
              kwsrEnableProcessMessages);
QUILLARY_ENUM(TkwUnitType, utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths);
QUILLARY_ENUM(TkwVarEventType, veTraversal, veDataPipelineTraversal, vePageStart, vePageEnd, veColumnStart,
              veColumnEnd, veReportStart, veReportEnd, veGroupStart, veGroupEnd, veGroupBeforeHeader,
              veGroupBeforeFooter);
QUILLARY_ENUM(TkwVarType, vtDate, vtDateTime, vtDocumentName, vtPrintDateTime, vtPageCount, vtPageSet,
              vtPageSetDesc, vtPageNo, vtPageNoDesc, vtTime, vtCopyNo, vtCopyNoDesc, vtSearchDesc);
QUILLARY_ENUM(TkwNextActionType, kwnaNone, kwnaDesign, kwnaPreview);
QUILLARY_ENUM(TkwTextAlignment, taLeftJustified, taRightJustified, taCentered, taFullJustified);
QUILLARY_ENUM(TkwXhtmlViewerStyleType, vsPlain, vsPageRect, vsBackground, vsTableCell);
QUILLARY_ENUM(TkwZoomSettingType, zsWholePage, zsPageWidth, zs100Percent, zsPercentage);
// paWholePage to pa100Percent, 4 to 6, follow TkwZoomSettingType at an offset of 4, and paSingle
// to paContinuousTwoUp, 14 to 17, follow TkwPageDisplayType at an offset of 14.
QUILLARY_ENUM(TkwPreviewActionType, paPrint, paEmail, paAutoSearch, paTextSearch, paWholePage, paPageWidth,
              pa100Percent, paFirst, paPrior, paNext, paLast, paCancel, paClose, paGoToPage, paSingle,
              paTwoUp, paContinuous, paContinuousTwoUp, paOneDrive, paGoogleDrive, paDropBox, paExport,
              paGmail, paOutlook365, paSMTP);
QUILLARY_ENUM(TkwTextSearchType, stSearch, stFirst, stNext, stPrior, stLast, stRefresh, stCancel, stDone);
// The ordinals 0 to 8 equal the Windows scroll codes SB_LINEUP to SB_ENDSCROLL, and
// TkwHorizontalScrollEventType runs in step with them, left for up and right for down.
QUILLARY_ENUM(TkwVerticalScrollEventType, vsLineUp, vsLineDown, vsPageUp, vsPageDown, vsThumbPos,
              vsThumbTrack, vsTop, vsBottom, vsEndScroll);
QUILLARY_ENUM(TkwHorizontalScrollEventType, hsLineLeft, hsLineRight, hsPageLeft, hsPageRight, hsThumbPos,
              hsThumbTrack, hsLeft, hsRight, hsEndScroll);
QUILLARY_ENUM(TkwTextSearchStateType, seSearchingPage, seCancelled, seActiveSearch);
// Before is even and after is odd for each of the five steps, so the two events of a step differ
// only in the lowest bit.
QUILLARY_ENUM(TkwDeviceStateType, dsBeforeStartJob, dsAfterStartJob, dsBeforeEndJob, dsAfterEndJob,
              dsBeforeStartPage, dsAfterStartPage, dsBeforeEndPage, dsAfterEndPage, dsBeforeDrawCommand,
              dsAfterDrawCommand);
// Eight values fill TkwExportComponents completely, ecOther being bit 7. A ninth needs a 16-bit
// set, which changes the stored size and fails the assertion on it below.
QUILLARY_ENUM(TkwExportComponentType, ecText, ecLine, ecShape, ecImage, ecRichText, ecBarCode, ecTable,
              ecOther);
QUILLARY_ENUM(TkwPageDisplayType, pdSingle, pdTwoUp, pdContinuous, pdContinuousTwoUp);
QUILLARY_ENUM(TkwPublishingMode, pgFull, pgIncremental);
QUILLARY_ENUM(TkwBarCodeCharEncodingType, bceANSI, bceUTF8);
// Part 12 is left out, so the ordinal is not a steady offset from the part number: eciISO8859_11
// is 10, but eciISO8859_13 is 11. Look the part up by name.
QUILLARY_ENUM(TkwBarCodeECICharsetType, eciDefault, eciISO8859_2, eciISO8859_3, eciISO8859_4, eciISO8859_5,
              eciISO8859_6, eciISO8859_7, eciISO8859_8, eciISO8859_9, eciISO8859_10, eciISO8859_11,
              eciISO8859_13, eciISO8859_14, eciISO8859_15, eciISO8859_16, eciCustom);
QUILLARY_ENUM(Tkw2DBarCodeUnitType, buScreenPixels, buReportUnits);
QUILLARY_ENUM(TkwPDFFormFieldType, fftNone, fftText, fftSignature, fftSubmit, fftReset, fftCheck, fftX,
              fftCheckInBox, fftXInBox, fftRadio);
QUILLARY_ENUM(TkwFormSubmitType, fstPost, fstGet, fstJavaScript);
QUILLARY_ENUM(TkwViewerMouseMode, vmmScroll, vmmZoom);
QUILLARY_ENUM(TkwPDFAFormatType, pafNone, pafPDFA1, pafPDFA2, pafPDFA3, pafPDFA3_ZUGFeRD);
QUILLARY_ENUM(TkwPDFAFRelationshipType, afrUnspecified, afrData, afrSource, afrAlternative, afrSupplement);
QUILLARY_ENUM(TkwThumbnailSizeType, tsSmall, tsMedium, tsLarge, tsAuto);
QUILLARY_ENUM(TkwReportOutputType, rotPrint, rotExport, rotCloudDrive);
// One ahead of TkwPageDisplayType because of kwlDefault: pdTwoUp is 1, kwlTwoUp is 2.
QUILLARY_ENUM(TkwPDFPageLayoutType, kwlDefault, kwlSinglePage, kwlTwoUp, kwlContinuous, kwlContinuousTwoUp);
QUILLARY_ENUM(TkwPDFPageModeType, kwmDefault, kwmNone, kwmOutline, kwmThumbnails, kwmFullScreen,
              kwmAttachments, kwmLayers);
QUILLARY_ENUM(TkwOAuthStorageType, oasAccessToken, oasRefreshToken, oasEncryptTokens);
QUILLARY_ENUM(TkwConnectionStatusInfoType, csiStatusBar, csiDialog, csiSuccessSplash);

// ---------------------------------------------------------------------------------------------
// Sets (member n in bit n; the width is the stored size)

using TkwDataTypeSet = Set<TkwDataType, 32>;
using TkwAnchors = Set<TkwAnchorType, 8>;
using TkwBandTypes = Set<TkwBandType, 16>;
using TkwBorderPositions = Set<TkwBorderPositionType, 8>;
using TkwBoundsLockStates = Set<TkwBoundsLockStateType, 8>;
using TkwDatabaseTypes = Set<TkwDatabaseType, 32>;
using TkwDataPipelineStates = Set<TkwDataPipelineStateType, 8>;
using TkwDataEditTypes = Set<TkwDataEditType, 16>;
using TkwDesignerStates = Set<TkwDesignerStateType, 32>;
using TkwDesignStates = Set<TkwDesignStateType, 16>;
using TkwEngineStates = Set<TkwEngineStateType, 16>;
using TkwEvents = Set<Byte, 256>;  // event ids 0 to 255
using TkwImageOutputTypes = Set<TkwImageOutputType, 8>;
using TkwLocateOptions = Set<TkwLocateOption, 8>;
using TkwNoDataBehaviors = Set<TkwNoDataBehaviorType, 8>;
using TkwPDFEmbedFontOptions = Set<TkwPDFEmbedFontOption, 8>;
using TkwPrintConditions = Set<TkwPrintConditionType, 16>;
using TkwSearchOperators = Set<TkwSearchOperatorType, 16>;
using TkwShowComponents = Set<TkwShowComponent, 32>;
using TkwTalvoInterfaceOptions = Set<TkwTalvoInterfaceOption, 8>;
using TkwTalvoOptions = Set<TkwTalvoOption, 8>;
using TkwLogicalOperatorTypes = Set<TkwLogicalOperatorType, 8>;
using TkwExportComponents = Set<TkwExportComponentType, 8>;
using TkwOAuthStorageTypes = Set<TkwOAuthStorageType, 8>;
using TkwConnectionStatusInfoTypes = Set<TkwConnectionStatusInfoType, 8>;

// The enumerations behind these have 19, 19, 19 and 29 members, so two bytes would be too few. The
// sizes are asserted because the width is also the stored size, and a changed width would no
// longer fit data already written.
static_assert(sizeof(TkwDataTypeSet) == 4 && sizeof(TkwDatabaseTypes) == 4 &&
              sizeof(TkwDesignerStates) == 4 && sizeof(TkwShowComponents) == 4);
// Nine to fourteen members each: TkwEngineStates already needs bit 8, and TkwSearchOperators goes
// up to bit 13.
static_assert(sizeof(TkwBandTypes) == 2 && sizeof(TkwDataEditTypes) == 2 && sizeof(TkwDesignStates) == 2 &&
              sizeof(TkwEngineStates) == 2 && sizeof(TkwPrintConditions) == 2 &&
              sizeof(TkwSearchOperators) == 2);
// One bit for each event id from 0 to 255: 256 / 8 = 32 bytes.
static_assert(sizeof(TkwEvents) == 32);
static_assert(sizeof(TkwAnchors) == 1 && sizeof(TkwBorderPositions) == 1 &&
              sizeof(TkwBoundsLockStates) == 1 && sizeof(TkwDataPipelineStates) == 1 &&
              sizeof(TkwImageOutputTypes) == 1 && sizeof(TkwLocateOptions) == 1 &&
              sizeof(TkwNoDataBehaviors) == 1 && sizeof(TkwPDFEmbedFontOptions) == 1 &&
              sizeof(TkwTalvoInterfaceOptions) == 1 && sizeof(TkwTalvoOptions) == 1 &&
              sizeof(TkwLogicalOperatorTypes) == 1 && sizeof(TkwExportComponents) == 1 &&
              sizeof(TkwOAuthStorageTypes) == 1 && sizeof(TkwConnectionStatusInfoTypes) == 1);

// ---------------------------------------------------------------------------------------------
// Method types of report events. A parameter the handler may change is passed by reference.

using TkwAlignEvent = Method<void(TkwAlignType Action)>;
using TkwComponentEvent = Method<void(TObject* Sender, TComponent* Component)>;
using TkwCreateReportEvent = Method<void(TObject* Sender, const String& aDataName, TObject*& aReport)>;
using TkwCreateAutoSearchFieldEvent = Method<void(TObject* Sender, TObject* aAutoSearchField)>;
using TkwDialogEvent = Method<void(TObject* Sender, TObject* aDialog)>;
using TkwDrawCommandEvent = Method<void(TObject* Sender, TObject* aDrawCommand)>;
using TkwEmailErrorEvent = Method<void(TObject* Sender, const String& aErrorText)>;
using TkwEmailStatusChangeEvent = Method<void(TObject* Sender, const String& aStatus)>;
using TkwFormatEvent = Method<void(TObject* Sender, const String& DisplayFormat, TkwDataType DataType,
                                   const Variant& Value, String& Text)>;
using TkwGetDataNamesEvent = Method<void(TObject* Sender, TStrings* aDataNameList)>;
using TkwGetDisplayFormatsEvent = Method<void(TObject* Sender, TStrings* DisplayFormats)>;
using TkwGetBreakValueEvent = Method<void(TObject* Sender, String& aBreakValue)>;
using TkwGetAliasForFieldEvent =
    Method<void(TObject* Sender, TObject* aDataPipeline, const String& aDataField, String& aFieldAlias)>;
using TkwGetFieldForAliasEvent =
    Method<void(TObject* Sender, const String& aFieldAlias, TObject*& aDataPipeline, String& aDataField)>;
using TkwGetFieldsEvent = Method<void(TObject* Sender, const String& aDataName, TStrings* aFieldList)>;
using TkwGetEmailSettingsEvent = Method<void(TObject* Sender, TObject* aEmailSettings)>;
using TkwGetLastPageCachedEvent = Method<void(TObject* Sender, Integer& aPageNo)>;
using TkwGetTextEvent = Method<void(TObject* Sender, String& Text)>;
using TkwGotoPageEvent = Method<void(TObject* Sender, Integer aPageNo)>;
using TkwHelpEvent = Method<void(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp)>;
using TkwHorizontalScrollEvent =
    Method<void(TObject* Sender, SmallInt aPosition, TkwHorizontalScrollEventType aEventType)>;
using TkwNoDataEvent = Method<void(TObject* Sender, TObject* aDialog, bool& aShowDialog,
                                   TObject* aDrawCommand, bool& aAddDrawCommand)>;
using TkwLocateEvent = Method<bool(TObject* Sender, const String& aReportName)>;
using TkwMemoEvent = Method<void(TObject* Sender, TStrings* aLines)>;
using TkwPageDefChangeQueryEvent = Method<void(TObject* Sender, TObject* aNewPageDef, bool& CanChange)>;
using TkwPageEvent = Method<void(TObject* Sender, TObject* aPage)>;
using TkwPageRequestEvent = Method<void(TObject* Sender, TObject* aPageRequest)>;
using TkwRenameFolderEvent = Method<void(TObject* Sender, Integer aFolderId, const String& aNewName)>;
using TkwSaveImageEvent = Method<void(TObject* Sender, const String& aFileName)>;
using TkwSaveLineEvent = Method<void(TObject* Sender, String& Line)>;
using TkwSaveTextEvent = Method<void(TObject* Sender, String& Text)>;
using TkwStreamEvent = Method<void(TObject* Sender, TStream* Stream)>;
using TkwTabChangeEvent = Method<void(TObject* Sender, const String& NewTab, bool& AllowChange)>;
using TkwTextDeviceSaveEvent = Method<void(TObject* aTextDevice, TObject* aComponent, String& aText)>;
using TkwValidateNameEvent = Method<void(TObject* Sender, const String& aName, bool& aNameValid)>;
using TkwValidateComponentEvent = Method<void(TObject* Sender, TComponent* Component, bool& Valid)>;
using TkwVarCalcEvent = Method<void(TObject* Sender, Variant& Value)>;
using TkwVerticalScrollEvent =
    Method<void(TObject* Sender, SmallInt aPosition, TkwVerticalScrollEventType aEventType)>;
using TkwXHTMLProgressEvent =
    Method<void(TObject* Sender, const String& aMessage, Integer aTotalParts, Integer aPartsComplete)>;
using TkwReportInitializeEvent = Method<void(TObject* Sender, bool& aCancel)>;
using TkwPrinterDeviceStateChangeEvent = Method<void(TObject* Sender, TkwDeviceStateType aStateChange)>;
using TkwHyperLinkClickEvent = Method<void(TObject* Sender, String& aWebAddress, bool& Handled)>;
using TkwPDFMetaDataEvent = Method<void(TObject* Sender, TStrings* aMetaData)>;
using TkwPDFSignaturePasswordEvent = Method<void(TObject* Sender, String& aPassword)>;
using TkwCloudDirUpdateEvent = Method<void(TObject* Sender, const String& aDirID)>;
using TkwCloudGetAuthCodeEvent = Method<void(TObject* Sender, const String& aCode)>;
using TkwCloudConnectEvent = Method<void(TObject* Sender, TObject* aAuthenticator)>;

// ---------------------------------------------------------------------------------------------
// Geometry and page-index records

struct TkwRect {
  // All four fields are edges, so a width is Right - Left. TkwSizeRect has four Integers in the
  // same 16 bytes, but the span from 10 to 40 is Left 10, Right 40 here and Left 10, Width 30
  // there; a raw copy between the two would give wrong extents.
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  friend bool operator==(const TkwRect&, const TkwRect&) = default;
};

struct TkwSizeRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Width = 0;
  Integer Height = 0;
  friend bool operator==(const TkwSizeRect&, const TkwSizeRect&) = default;
};

struct TkwDoubleRect {
  Double Left = 0;
  Double Top = 0;
  Double Right = 0;
  Double Bottom = 0;
  // Exact floating-point comparison with no tolerance: rectangles that differ by rounding are
  // unequal, and a NaN field makes a rectangle unequal to itself.
  friend bool operator==(const TkwDoubleRect&, const TkwDoubleRect&) = default;
};

// One entry of a page index.
struct TkwPageEntryRec {
  // 64-bit, so a position past 2 GB fits. With the 4-byte page number the fields come to 12 bytes,
  // and alignment pads the record to 16, as asserted below.
  Int64 Position = 0;          // where the page's data starts in its stream
  Integer AbsolutePageNo = 0;  // the page's number over the whole output
};

// The record handed to the multi-key help call.
struct TkwMultiKeyHelp {
  // Starts at 0, so it has to be set to sizeof(TkwMultiKeyHelp), 520, before the record is handed
  // on.
  LongWord mkSize = 0;      // size of the record in bytes
  Char mkKeylist = 0;       // the key table
  // Char takes two bytes, so the array is 514 bytes. A longer phrase has to be cut to 256
  // characters to keep the terminating zero.
  Char szKeyphrase[257]{};  // 256 characters and a terminating zero
};

// The four bytes that follow a 4-byte alternative of TkwInt64Rec.
using Tkw4Byte64Filler = std::array<Byte, 4>;

// An 8-byte variant record whose alternatives share its first bytes: Int64; Pointer; SmallPoint
// (x, y as 16-bit signed) followed by a filler; NativeInt. Writing one alternative changes only
// the bytes it covers.
struct TkwInt64Rec {
  // The alignment of 8 suits the widest alternative, and the empty braces zero the bytes, so a
  // fresh record reads as 0 in its integer forms.
  alignas(8) std::array<Byte, 8> Bytes{};

  // Sets all eight bytes, whatever alternative is written next; a later four-byte write leaves
  // this value in bytes 4 to 7.
  void Fill(Byte aValue) { Bytes.fill(aValue); }

  Int64 AsInt64() const { return Read<Int64>(); }
  void SetAsInt64(Int64 aValue) { Write(aValue); }
  Pointer AsPointer() const { return Read<Pointer>(); }
  void SetAsPointer(Pointer aValue) { Write(aValue); }
  TSmallPoint AsSmallPoint() const { return Read<TSmallPoint>(); }
  // Covers bytes 0 to 3 only. Example: Fill(48), then the point (1, 2), gives the bytes 01 00 02
  // 00 30 30 30 30 in hexadecimal on a little-endian machine; AsSmallPoint then returns (1, 2) and
  // SmallPointFiller returns 48 four times.
  void SetAsSmallPoint(TSmallPoint aValue) { Write(aValue); }
  Tkw4Byte64Filler SmallPointFiller() const { return {Bytes[4], Bytes[5], Bytes[6], Bytes[7]}; }
  NativeInt AsNativeInt() const { return Read<NativeInt>(); }
  void SetAsNativeInt(NativeInt aValue) { Write(aValue); }

 private:
  template <class T>
  T Read() const {
    static_assert(sizeof(T) <= 8);
    T v;
    // memcpy rather than a cast of the byte pointer, because reading the bytes through a pointer
    // to another type is undefined in C++, while copying them is defined for trivially copyable
    // types. T has to be one.
    std::memcpy(&v, Bytes.data(), sizeof(T));
    return v;
  }
  template <class T>
  void Write(const T& aValue) {
    static_assert(sizeof(T) <= 8);
    // The copy stops at sizeof(T), which is what leaves the bytes beyond it as they were.
    std::memcpy(Bytes.data(), &aValue, sizeof(T));
  }
};

static_assert(sizeof(TkwRect) == 16 && sizeof(TkwSizeRect) == 16 && sizeof(TkwDoubleRect) == 32);
static_assert(sizeof(TkwPageEntryRec) == 16);
// 4 + 2 + 257 * 2 = 520, so there is no padding before or after the text.
static_assert(sizeof(TkwMultiKeyHelp) == 520);
static_assert(sizeof(TSmallPoint) == 4);
static_assert(sizeof(TkwInt64Rec) == 8);

// ---------------------------------------------------------------------------------------------
// The report engine's save records: the state of bands, components, groups, pipelines and the
// engine itself, saved and restored between passes. Plain values.

struct TkwBandSaveRec {
  // These seven fields also open the report, group, group header and detail band records below, in
  // the same order. The records share no base class, so a change to the common part has to be made
  // in all five.
  Integer FObjectListIndex = 0;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FPartialAdjustment = 0;
  bool FPrintPositionBreak = false;
  bool FPrintingSection = false;
};

struct TkwReportBandSaveRec {
  Integer FObjectListIndex = 0;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FPartialAdjustment = 0;
  bool FPrintPositionBreak = false;
  bool FPrintingSection = false;
  bool FAlreadyPageBreak = false;
};

struct TkwGroupBandSaveRec {
  Integer FObjectListIndex = 0;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FPartialAdjustment = 0;
  bool FPrintPositionBreak = false;
  bool FPrintingSection = false;
  bool FGeneration = false;
};

struct TkwGroupHeaderBandSaveRec {
  Integer FObjectListIndex = 0;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FPartialAdjustment = 0;
  bool FPrintPositionBreak = false;
  bool FPrintingSection = false;
  bool FGeneration = false;
  bool FAlreadyColumnBreak = false;
  bool FAlreadyPageBreak = false;
  bool FPageHeaderVisible = false;
  bool FPageFooterVisible = false;
  bool FPageStyleVisible = false;
};

struct TkwDetailBandSaveRec {
  Integer FObjectListIndex = 0;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FPartialAdjustment = 0;
  bool FPrintPositionBreak = false;
  bool FPrintingSection = false;
  Integer FBandsPerRecordCount = 0;
};

struct TkwGroupSaveRec {
  Integer FFirstPageNo = 0;
  Integer FLastPageNo = 0;
  bool FBreaking = false;
  Integer FBreakNo = 0;
  Integer FFirstColumn = 0;
  bool FResetOnCheck = false;
  bool FKeptTogether = false;
};

struct TkwCustomComponentSaveRec {
  // This flag also opens the component records from TkwCalcSaveRec to TkwRegionSaveRec, each of
  // which repeats it instead of deriving from this one.
  bool FDrawComponent = false;
};

struct TkwCalcSaveRec {
  bool FDrawComponent = false;
  // One field per kind of value from here on; the record itself does not say which of the four is
  // in use.
  bool FBoolean = false;
  TDateTime FDateTime = 0;
  Integer FInteger = 0;
  Double FDouble = 0;
};

struct TkwVariableSaveRec {
  bool FDrawComponent = false;
  bool FResetOnCompute = false;
  bool FPriorValueSame = false;
  Integer FFirstPage = 0;
  Integer FFirstColumn = 0;
  bool FAlreadyPrinted = false;
  // From here on there is one field per data type, and no tag tells which one holds the value, so
  // the code that restores it has to know the variable's type.
  bool FBoolean = false;
  Char FChar = 0;
  // Has no initialiser here, unlike the fields around it, so its starting value depends on
  // Currency's own default construction.
  Currency FCurrency;
  Integer FInteger = 0;
  Int64 FInt64 = 0;
  TDateTime FDateTime = 0;
  Double FDouble = 0;
  Extended FExtended = 0;
  Single FSingle = 0;
};

struct TkwCustomTextSaveRec {
  bool FDrawComponent = false;
  bool FPriorValueSame = false;
  Integer FFirstPage = 0;
  Integer FFirstColumn = 0;
  bool FAlreadyPrinted = false;
};

struct TkwDBTextSaveRec {
  bool FDrawComponent = false;
  // FAlreadyPrinted and FPriorValueSame stand in each other's place compared with
  // TkwCustomTextSaveRec. Both are bool, so a positional initialiser taken from there would
  // compile and swap them.
  bool FAlreadyPrinted = false;
  Integer FFirstPage = 0;
  Integer FFirstColumn = 0;
  bool FPriorValueSame = false;
  bool FResetOnCompute = false;
};

struct TkwDBCalcSaveRec {
  bool FDrawComponent = false;
  bool FAlreadyPrinted = false;
  Integer FFirstPage = 0;
  bool FPriorValueSame = false;
  bool FResetOnCompute = false;
  Double FDivisor = 0;
  Double FValue = 0;
};

struct TkwStretchableSaveRec {
  bool FDrawComponent = false;
  bool FDrawShifter = false;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
};

struct TkwCustomMemoSaveRec {
  bool FDrawComponent = false;
  bool FDrawShifter = false;
  bool FKeptTogether = false;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FCharPos = 0;
};

struct TkwDBMemoSaveRec {
  bool FDrawComponent = false;
  bool FDrawShifter = false;
  bool FKeptTogether = false;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  // Sits before FCharPos, so this record does not begin with the same layout as
  // TkwCustomMemoSaveRec; copy between the two field by field.
  bool FAlreadyPrinted = false;
  Integer FCharPos = 0;
  bool FPriorValueSame = false;
  bool FResetOnCompute = false;
};

struct TkwRegionSaveRec {
  bool FDrawComponent = false;
  bool FDrawShifter = false;
  bool FKeptTogether = false;
  Integer FObjectIndex = 0;
  bool FOverFlow = false;
  bool FPartialGeneration = false;
  Integer FObjectListIndex = 0;
  Integer FPartialAdjustment = 0;
};

struct TkwDataPipelineSaveRec {
  // These seven fields occur again in TkwEngineSaveRec, in this order, once with the prefix
  // FMaster and once with FDetail. Keep the three in step.
  bool FNoRecords = false;
  bool FLastRecord = false;
  bool FFirstRecord = false;
  bool FBookmarked = false;
  // Pointer-sized, so the record is larger on a 64-bit build and its raw bytes cannot pass between
  // builds of different pointer size.
  NativeInt FBookmark = 0;
  Integer FTraversalCount = 0;
  Integer FRecordNo = 0;
};

struct TkwEngineSaveRec {
  bool FAdvanceRecord = false;
  bool FAllColumnsStarted = false;
  bool FAllDataTraversed = false;
  Integer FBandIndex = 0;
  Integer FBandListIndex = 0;
  Integer FReportBandCount = 0;
  bool FInitialized = false;
  bool FFirstPass = false;
  bool FNoData = false;
  bool FPrintingSummary = false;
  bool FPrintingTitle = false;
  bool FStartSection = false;
  bool FGenerateSection = false;
  bool FEndSection = false;
  // Start flags run from report down to group and end flags from group back up to report, with
  // FOnTraversal between them. TkwPrintConditionType pairs each start with its end, so its
  // ordinals do not index these fields.
  bool FStartOfReport = false;
  bool FStartOfPage = false;
  bool FStartOfColumn = false;
  bool FStartOfGroup = false;
  bool FOnTraversal = false;
  bool FEndOfGroup = false;
  bool FEndOfColumn = false;
  bool FEndOfPage = false;
  bool FEndOfReport = false;
  bool FTraversedMaster = false;
  bool FTraversedDetail = false;
  bool FCalcsOutOfSync = false;
  bool FMasterNoRecords = false;
  bool FMasterLastRecord = false;
  bool FMasterFirstRecord = false;
  bool FMasterBookmarked = false;
  NativeInt FMasterBookmark = 0;
  Integer FMasterTraversalCount = 0;
  Integer FMasterRecordNo = 0;
  bool FDetailNoRecords = false;
  bool FDetailLastRecord = false;
  bool FDetailFirstRecord = false;
  bool FDetailBookmarked = false;
  NativeInt FDetailBookmark = 0;
  Integer FDetailTraversalCount = 0;
  Integer FDetailRecordNo = 0;
  Integer FSpaceUsed = 0;
  // A TRect, not the TkwRect of this header, and without an initialiser here; its starting value
  // depends on TRect's own default construction.
  TRect FPrintPosRect;
};

// ---------------------------------------------------------------------------------------------
// Other types

// A single-byte string whose bytes are in the Windows-1252 code page (not UTF-8). A type of its
// own so that it is never mixed up with the UTF-8 edge strings.
class CP1252String : public std::string {
 public:
  using std::string::string;
  // Has to be spelled out: the using declaration does not inherit the default constructor, and the
  // constructor below would suppress an implicit one.
  CP1252String() = default;
  // Relabels bytes without converting them, so the text has to be in Windows-1252 already: é is
  // the one byte E9 there but C3 A9 in UTF-8. Being explicit, it stops a std::string from turning
  // into this type unnoticed. The other way needs no cast, since the class derives publicly.
  explicit CP1252String(std::string aBytes) : std::string(std::move(aBytes)) {}
};

using TkwIntegerArray = std::vector<Integer>;
using TkwPointArray = std::vector<TPoint>;
using TkwRectArray = std::vector<TkwRect>;
using TkwTabStopPos = std::array<Integer, 100>;

static_assert(sizeof(TPoint) == 8);
// 100 stops of 4 bytes each. The array has a fixed length and does not say how many of its places
// are used.
static_assert(sizeof(TkwTabStopPos) == 400);

// ---------------------------------------------------------------------------------------------
// Constants

// Inches per millimetre, in single precision as the conversions have always used it (not 1/25.4).
inline constexpr Single InchPerMM = 0.03937f;
// Value-initialised, hence zero in every field; inline, so all includers share one object.
inline constexpr TGUID cNullGuid{};

// ---------------------------------------------------------------------------------------------
// Exceptions

QUILLARY_EXCEPTION(EQuillaryError, Exception);
// The product exceptions below derive from EQuillaryError, directly or through another, so one
// handler for it catches them all; handlers for the specific kinds have to stand before it.
QUILLARY_EXCEPTION(EPrintError, EQuillaryError);
QUILLARY_EXCEPTION(EDataError, EQuillaryError);
QUILLARY_EXCEPTION(EDesignError, EQuillaryError);
QUILLARY_EXCEPTION(EInvalidPropertyError, EQuillaryError);
QUILLARY_EXCEPTION(ETemplateLoadError, EQuillaryError);
QUILLARY_EXCEPTION(ETemplateSaveError, EQuillaryError);
QUILLARY_EXCEPTION(EInvalidTemplateError, EQuillaryError);
QUILLARY_EXCEPTION(EOutlineError, EQuillaryError);
QUILLARY_EXCEPTION(EBackgroundPrintError, EQuillaryError);
// Derives from EBackgroundPrintError, whose handler therefore catches the timeout too; to tell
// them apart, catch the timeout first.
QUILLARY_EXCEPTION(EBackgroundPrintTimeoutError, EBackgroundPrintError);
QUILLARY_EXCEPTION(EParameterError, EQuillaryError);
QUILLARY_EXCEPTION(EEmailError, EQuillaryError);
QUILLARY_EXCEPTION(ECancelError, EQuillaryError);

// A script failure. For a program that does not compile it carries the program, its full name
// and its source text; for a failure while running, the message alone.
class ECodeError : public EQuillaryError {
  // The inherited constructors know nothing of the program, so its three details are added with
  // the setters before the throw. Where nobody sets them they stay nil and empty, and a handler
  // has to expect that.
  QUILLARY_CLASS(ECodeError, EQuillaryError)
 public:
  using EQuillaryError::EQuillaryError;

  // The program that failed; not owned.
  TObject* TalvoProgram() const { return FTalvoProgram; }
  // Stores the bare pointer, so a handler may use it only while the program still exists.
  void SetTalvoProgram(TObject* aValue) { FTalvoProgram = aValue; }
  // The program's full name as authors see it.
  const String& ProgramName() const { return FProgramName; }
  void SetProgramName(String aValue) { FProgramName = std::move(aValue); }
  // The program's source text.
  const String& ProgramCode() const { return FProgramCode; }
  void SetProgramCode(String aValue) { FProgramCode = std::move(aValue); }

 private:
  TObject* FTalvoProgram = nullptr;
  // Name and source are strings of the exception's own, so a message can be built from them even
  // when the program object is gone.
  String FProgramName;
  String FProgramCode;
};

// ---------------------------------------------------------------------------------------------
// TkwTypeConverter: conversions between a small point and a pointer-sized value, through
// TkwInt64Rec. x occupies the low 16 bits and y the next 16; with 8-byte pointers the upper four
// bytes of a result are zero.

class TkwTypeConverter {
 public:
  // The class has only static functions, so making an object of it is ruled out.
  TkwTypeConverter() = delete;

  // Example: (1, 2) gives 2 * 65536 + 1 = 131073. The coordinates are copied as bits, not
  // sign-extended: (-1, 0) gives 65535.
  static NativeInt SmallPointToNativeInt(TSmallPoint aSmallPoint);
  // The result only carries the two coordinates in a pointer's bits; it is no address and must not
  // be dereferenced.
  static Pointer SmallPointToPointer(TSmallPoint aSmallPoint);
  // Takes the low 32 bits and drops the rest, so it undoes SmallPointToNativeInt, while a value
  // wider than that does not survive the way there and back. The halves are signed again: 65535
  // gives (-1, 0).
  static TSmallPoint NativeIntToSmallPoint(NativeInt aNativeInt);
  static TSmallPoint PointerToSmallPoint(Pointer aPointer);
};

}  // namespace quillary
