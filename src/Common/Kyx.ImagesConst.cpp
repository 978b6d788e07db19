#include "Common/Kyx.ImagesConst.h"

#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <algorithm>

namespace kyx {

const std::array<QStringView, KYXIMG_NamesCount> KYXIMG_Names = {
    u"Show Explorer",  // 0
    u"Navigate",  // 1
    u"Add Class",  // 2
    u"Add Interface",  // 3
    u"Add Record",  // 4
    u"Add Descendant",  // 5
    u"Add Entity",  // 6
    u"Add Field",  // 7
    u"Add Method",  // 8
    u"Add Property",  // 9
    u"Add Indexer",  // 10
    u"Add Event",  // 11
    u"Add Operator",  // 12
    u"Add Resolution Clause",  // 13
    u"Add Delegate",  // 14
    u"Add Delegate from Method",  // 15
    u"Add Procedure",  // 16
    u"Add Local Procedure",  // 17
    u"Add Local Variable",  // 18
    u"Add Explaining Variable",  // 19
    u"Add Parameter",  // 20
    u"Edit",  // 21
    u"Delete",  // 22
    u"Options",  // 23
    u"Rename",  // 24
    u"Rename Local",  // 25
    u"Refresh Document",  // 26
    u"Tools",  // 27
    u"Clipboard",  // 28
    u"Cut",  // 29
    u"Copy",  // 30
    u"Paste",  // 31
    u"Paste Prototype",  // 32
    u"Sync Implem-Declaration",  // 33
    u"Extract Method",  // 34
    u"Extract Property",  // 35
    u"Rename Parameter",  // 36
    u"Use Unit",  // 37
    u"Open File",  // 38
    u"String Wizard",  // 39
    u"Module String Wizard",  // 40
    u"Multi File String Wizard",  // 41
    u"Unit Dependencies",  // 42
    u"Linked Module Analyzer",  // 43
    u"Convert Entity",  // 44
    u"Convert to Const",  // 45
    u"Convert to Field",  // 46
    u"Convert to Method",  // 47
    u"Convert to Property",  // 48
    u"Apply Class Template",  // 49
    u"Previous Entity",  // 50
    u"Next Entity",  // 51
    u"Up-Down",  // 52
    u"Move Up",  // 53
    u"Move Down",  // 54
    u"Previous Ident",  // 55
    u"Next Ident",  // 56
    u"Custom Ident",  // 57
    u"Search Bar",  // 58
    u"Source Indexer",  // 59
    u"Source Indexer File",  // 60
    u"Event Handler View",  // 61
    u"History",  // 62
    u"Add to History",  // 63
    u"History Back",  // 64
    u"Favorite",  // 65
    u"Undo",  // 66
    u"Last Edit Position",  // 67
    u"Surround with",  // 68
    u"Surround with Try-Finally",  // 69
    u"Block Surround",  // 70
    u"Sort Class",  // 71
    u"Sort Rearrange",  // 72
    u"Sort Text",  // 73
    u"Creational Wizard",  // 74
    u"Attribute Wizard",  // 75
    u"Comment Entity",  // 76
    u"Comment Line(s)",  // 77
    u"Duplicate Lines",  // 78
    u"Reverse Assignment",  // 79
    u"Parenthesis Wizard",  // 80
    u"Layout 1",  // 81
    u"Layout 2",  // 82
    u"Ordering",  // 83
    u"Accelerator Wizard",  // 84
    u"Unwrap Lines",  // 85
    u"IDE Find",  // 86
    u"IDE Find in files",  // 87
    u"Sync Edit",  // 88
    u"GUID",  // 89
    u"Component",  // 90
    u"Import Assembly",  // 91
    u"Commit",  // 92
    u"Cancel",  // 93
    u"Spell Check",  // 94
    u"Tips",  // 95
    u"Edit Note",  // 96
    u"Printer",  // 97
    u"Insert Snippet",  // 98
    u"Editor Provider",  // 99
    u"Overload",  // 100
    u"Parameter Wizard",  // 101
    u"Unlinked",  // 102
    u"Normalize Variables",  // 103
    u"Normalize Variables in Module",  // 104
    u"Multiline Surround Wizard",  // 105
    u"Clear",  // 106
    u"Normalize Uses Clause",  // 107
    u"Align Code",  // 108
    u"Show Related Classes",  // 109
    u"Text Tools",  // 110
    u"Convert With statement",  // 111
    u"Locate Type",  // 112
    u"Suggest",  // 113
    u"No Entity",  // 114
    u"Unit-Folder",  // 115
    u"Shortcut",  // 116
    u"Errors",  // 117
    u"Warnings",  // 118
    u"Hints",  // 119
    u"Form Class",  // 120
    u"Class",  // 121
    u"Interface",  // 122
    u"Record",  // 123
    u"Object",  // 124
    u"DispInterface",  // 125
    u"Class Helper",  // 126
    u"Record Helper",  // 127
    u"Visibility Default",  // 128
    u"Visibility Strict Private",  // 129
    u"Visibility Private",  // 130
    u"Visibility Strict Protected",  // 131
    u"Visibility Protected",  // 132
    u"Visibility Public",  // 133
    u"Visibility Published",  // 134
    u"Visibility Automated",  // 135
    u"Member Field",  // 136
    u"Member Method",  // 137
    u"Member Function",  // 138
    u"Member Property",  // 139
    u"Member Event",  // 140
    u"Member Resolution Clause",  // 141
    u"Procedure",  // 142
    u"Function",  // 143
    u"Nested Procedure",  // 144
    u"Binding Static",  // 145
    u"Binding Virtual",  // 146
    u"Binding Abstract",  // 147
    u"Binding Override",  // 148
    u"Binding Dynamic",  // 149
    u"Binding Message",  // 150
    u"Binding Dynamic Abstract",  // 151
    u"Binding Operator",  // 152
    u"Property Read only",  // 153
    u"Property Write only",  // 154
    u"Property Read-Write",  // 155
    u"Property no access",  // 156
    u"Property override Read only",  // 157
    u"Property override Write only",  // 158
    u"Property override Read-Write",  // 159
    u"Property override no access",  // 160
    u"Filter All Members",  // 161
    u"Filter TComponent",  // 162
    u"Filter TControl",  // 163
    u"Filter Event Handler",  // 164
    u"Filter Region",  // 165
    u"Delegate",  // 166
    u"Custom Type",  // 167
    u"Drop Down",  // 168
    u"Variant Section",  // 169
    u"Member Static Field",  // 170
    u"Member Constant",  // 171
    u"Member Destructor",  // 172
    u"Member Static Constructor",  // 173
    u"Member Constructor",  // 174
    u"Package",  // 175
    u"Uses",  // 176
    u"Enumeration",  // 177
    u"Wired Event Handler",  // 178
    u"Favorites (overlay)",  // 179
    u"Interface Reference",  // 180
    u"Search Results",  // 181
    u"Function Pointer",  // 182
    u"Close Up",  // 183
    u"Bind Sealed",  // 184
    u"Modifier New",  // 185
    u"Modifier Unsafe",  // 186
    u"Class Reference",  // 187
    u"Bug View",  // 188
    u"UML composition",  // 189
    u"UML aggregate",  // 190
    u"UML owned",  // 191
    u"Assign Default Value",  // 192
    u"Add",  // 193
    u"Duplicate",  // 194
    u"Expand Down",  // 195
    u"Expand Right",  // 196
    u"Expand Up",  // 197
    u"Expand Left",  // 198
    u"Select All",  // 199
    u"Separator",  // 200
    u"Snippet Folder",  // 201
    u"Custom Snippet",  // 202
    u"Snippet Override",  // 203
    u"Predefined Snippet",  // 204
    u"Add Snippet",  // 205
    u"Rename Snippet",  // 206
    u"Duplicate Snippet",  // 207
    u"Delete Snippet",  // 208
    u"Edit Snippet",  // 209
    u"Selected",  // 210
    u"Clear (Delete All)",  // 211
    u"Assign Default Values To All",  // 212
    u"Not Available",  // 213
    u"Available",  // 214
    u"Make Resourcestring",  // 215
    u"Make Constant",  // 216
    u"Add Do Not Localize Comment",  // 217
    u"Mark Line Custom",  // 218
    u"Rename Identifier",  // 219
    u"Exclude Identifier",  // 220
    u"Scroll Editor Window Down",  // 221
    u"Scroll Editor Window Up",  // 222
    u"Source File",  // 223
    u"Hint",  // 224
    u"Edit List",  // 225
    u"Correct Mapping",  // 226
    u"Unmapped (Add Mapping)",  // 227
    u"Incorrect Mapping",  // 228
    u"Not Found",  // 229
    u"Code",  // 230
    u"Resource",  // 231
    u"Custom Resource",  // 232
    u"Open Project",  // 233
    u"Analyze",  // 234
    u"Report",  // 235
    u"Modules",  // 236
    u"Search Path",  // 237
    u"Open Module",  // 238
    u"Load List",  // 239
    u"Add Files",  // 240
    u"Open In Ide",  // 241
    u"Filter",  // 242
    u"Convert String",  // 243
    u"Insert Project Files",  // 244
    u"Save List To File",  // 245
    u"Sort",  // 246
    u"Remove Converted",  // 247
    u"Details View",  // 248
    u"New",  // 249
    u"Open",  // 250
    u"Save",  // 251
    u"Save As",  // 252
    u"Abort-Stop Scanning",  // 253
    u"Unit Found",  // 254
    u"Unit with Errors",  // 255
    u"Unit Not Found",  // 256
    u"Cyclic Dependent Unit",  // 257
    u"Open-View Unit",  // 258
    u"Cycles Report",  // 259
    u"Lattix LDM Export",  // 260
    u"Navigate Backwards",  // 261
    u"Navigate Forward",  // 262
    u"Tree View Options",  // 263
    u"List View",  // 264
    u"Public Used",  // 265
    u"Private Used",  // 266
    u"Search",  // 267
    u"Locate In Editor",  // 268
    u"Refresh",  // 269
    u"Refresh Views",  // 270
    u"Collapse All",  // 271
    u"Expand All",  // 272
    u"Search Word At Cursor",  // 273
    u"New Tab",  // 274
    u"Close Tab",  // 275
    u"Close Other Tabs",  // 276
    u"Show Errors",  // 277
    u"Include File",  // 278
};

TCustomImageList* KyxImages = nullptr;
TCustomImageList* KyxModelImages = nullptr;
TCustomImageList* KyxIDEActionImages = nullptr;
TCustomImageList* IDEImageList = nullptr;
TCustomImageList* TemplateImageList = nullptr;

namespace {

struct TKyxActionText {
  int Index;
  QStringView Caption;
  QStringView Hint;
};

// The command table: caption and hint by image index. -3 and -2 are commands without an image.
constexpr TKyxActionText KyxActionTexts[] = {
    {1, u"Locate Editor Position", u"@Locate Editor Position|Shows the entity at the editor position\\N\\Lin the explorer."},
    {9, u"Add Property", u"@Add property|Adds a property to the current class.\\N\\LThe property editor opens with the class\\N\\Lof the editor position preselected."},
    {10, u"Add Indexer", u"@Add Indexer|Adds an array property (indexer)\\N\\Lto the current class."},
    {11, u"Add Event", u"@Add Event|Adds an event property to the current class.\\N\\LThe event type can be chosen or created."},
    {12, u"Add Operators", u"@Add operators|Adds operator overloads\\N\\Lto the current class or record."},
    {14, u"Add Delegate", u"@Add Delegate|Adds a procedural type (delegate)\\N\\Lto the current module."},
    {15, u"Delegate from Method", u"@Add Delegate from Method|Creates a procedural type (delegate)\\N\\Lwith the signature of the current method."},
    {32, u"Paste Prototype", u"@Paste Prototype|Pastes the declaration of the copied routine\\N\\Las a new prototype."},
    {36, u"Parameter Wizard...", u"@Parameter Wizard...|Adds, removes, renames and reorders\\N\\Lthe parameters of the current routine."},
    {39, u"String to resourcestring", u"@String to resourcestring|Converts the string literal at the cursor\\N\\Linto a resourcestring."},
    {40, u"Module String Wizard...", u"@Module String conversion Wizard...|Lists the string literals of the current module\\N\\Land converts the chosen ones."},
    {41, u"Multi File String Wizard...", u"@Multi File String Wizard|Lists the string literals of several files\\N\\Land converts the chosen ones."},
    {42, u"Unit Dependencies...", u"@Analyze Unit Dependencies...|Analyzes the unit dependencies of the project\\N\\Land shows cycles and unused units."},
    {43, u"Linked Module Analyzer...", u"@Linked Module Analyzer...|Analyzes the modules linked into an executable\\N\\Lfrom its map file."},
    {45, u"Convert to const", u"@Convert to const|Converts the literal at the cursor\\N\\Linto a constant."},
    {49, u"Apply Class Template", u"@Apply Class Template|Applies a class template\\N\\Lto the current class."},
    {53, u"Move Entity Up", u"@Move Entity Up|Moves the current entity up\\N\\Lin the source code."},
    {54, u"Move Entity Down", u"@Move Entity Down|Moves the current entity down\\N\\Lin the source code."},
    {59, u"Search Identifier", u"@Search identifier|Searches the identifier at the cursor\\N\\Lwith the source indexer."},
    {60, u"Search in File", u"@Search in File|Searches the identifier at the cursor\\N\\Lin the current file."},
    {61, u"Event handler view", u"@Event handler view|Shows the event handlers of the current form\\N\\Land the components they are wired to."},
    {62, u"History", u"@History|Shows the navigation history\\N\\Lof the visited entities."},
    {63, u"Add to History", u"@Add to History|Adds the current entity\\N\\Lto the navigation history."},
    {65, u"Toggle Favorite", u"@Toggle Favorite|Adds the current entity to the favorites,\\N\\Lor removes it from them."},
    {66, u"Undo last operation", u"@Undo last Kyx operation|Undoes the last Kyx operation\\N\\Lin the current module."},
    {67, u"Back to Editing Position", u"@Back to Editing Position|Moves the cursor back to the position\\N\\Lof the last edit."},
    {71, u"Default sort class", u"@Default sort class|Sorts the members of the current class\\N\\Lwith the default sort order."},
    {72, u"Rearrange Members...", u"@Rearrange Members|Rearranges the members of the current class\\N\\Lin a dialog."},
    {74, u"Creational Wizard...", u"@Run Creational Wizard...|Adds constructors, factory methods\\N\\Land similar members to the current class."},
    {75, u"Insert Attributes...", u"@Insert Attributes...|Inserts attributes\\N\\Lbefore the current entity."},
    {76, u"Comment Member(s)", u"@Comment Member(s)|Comments out the selected members\\N\\Lor the member at the cursor."},
    {103, u"Normalize local vars", u"@Normalize local vars|Normalizes the local variables\\N\\Lof the current routine."},
    {104, u"Normalize local vars in module", u"@Normalize local vars in module|Normalizes the local variables\\N\\Lof every routine in the module."},
    {107, u"Format Uses Clause", u"@Format Uses Clause|Formats the uses clauses of the module\\N\\Lwith the options of the uses clause formatter."},
    {109, u"Show Related Classes", u"@Show Related Classes|Shows the classes related\\N\\Lto the current class."},
    {111, u"Convert with statement", u"@with statement|Converts the with statement at the cursor\\N\\Linto plain references."},
    {-3, u"Format Uses - Alternate", u"@Format Uses Alternate |Formats the uses clauses of the module\\N\\Lwith the alternate formatting options."},
    {-2, u"Order implementations like interface", u"@Order implementation like interface|Orders the implementations of the class\\N\\Llike the declarations of its interface."},
};

}  // namespace

void InitializeKyxAction(TAction* Action, int KyxImageIndex) {
  const QString indexText = QString::number(KyxImageIndex);
  KYX_ASSERT_MSG(Action != nullptr, indexText);
  Action->SetImageIndex(std::max(-1, KyxImageIndex));
  KYX_ASSERT_MSG(Action->Hint() == QLatin1String("@"), indexText);
  const auto* entry = std::find_if(std::begin(KyxActionTexts), std::end(KyxActionTexts),
                                   [KyxImageIndex](const TKyxActionText& T) { return T.Index == KyxImageIndex; });
  KYX_ASSERT_MSG(entry != std::end(KyxActionTexts), indexText);
  Action->SetCaption(entry->Caption.toString());
  Action->SetHint(entry->Hint.toString());
}

int CodeItemModelImageIndex(TCodeItemKind Kind) {
  switch (Kind) {
    case ckNone: return 114;
    case ckError: return 117;
    case ckModule: return 115;
    case ckUses: return 176;
    case ckDelegate: return 166;
    case ckFunctionPointer:
    case ckMethodReference: return 182;
    case ckNameSpace: return 175;
    case ckEnum: return 177;
    case ckEnumValue: return 171;
    case ckProcedure: return 142;
    case ckClass: return 121;
    case ckInterface: return 122;
    case ckRecord: return 123;
    case ckObject: return 124;
    case ckDispInterface: return 125;
    case ckHelper: return 126;
    case ckRecordHelper: return 127;
    case ckField: return 136;
    case ckMethod:
    case ckMethodImpl: return 137;
    case ckProperty: return 139;
    case ckEvent: return 140;
    case ckResClause: return 141;
    case ckVariantSection: return 169;
    default: return 167;
  }
}

}  // namespace kyx
