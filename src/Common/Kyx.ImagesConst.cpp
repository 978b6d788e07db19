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

const std::array<TThemeImage, KYXIMG_NamesCount> KYXIMG_ThemeImages = {{
    {u"view-list-tree"},  // 0 Show Explorer
    {u"go-jump"},  // 1 Navigate
    {u"code-class", KTintClass, ibAdd},  // 2 Add Class
    {u"code-class", KTintInterface, ibAdd},  // 3 Add Interface
    {u"structure", KTintRecord, ibAdd},  // 4 Add Record
    {u"code-class", KTintClass, ibAdd, ibInherited},  // 5 Add Descendant
    {u"list-add"},  // 6 Add Entity
    {u"code-variable", KTintField, ibAdd},  // 7 Add Field
    {u"code-function", KTintMethod, ibAdd},  // 8 Add Method
    {u"document-properties", KTintProperty, ibAdd},  // 9 Add Property
    {u"document-properties", KTintProperty, ibAdd, ibOperator},  // 10 Add Indexer
    {u"tag-events", KTintEvent, ibAdd},  // 11 Add Event
    {u"code-function", KTintMethod, ibAdd, ibOperator},  // 12 Add Operator
    {u"go-jump", KTintType, ibAdd},  // 13 Add Resolution Clause
    {u"link", KTintDelegate, ibAdd},  // 14 Add Delegate
    {u"link", KTintDelegate, ibAdd, ibInherited},  // 15 Add Delegate from Method
    {u"code-function", KTintMethod, ibAdd},  // 16 Add Procedure
    {u"code-function", KTintMethod, ibAdd, ibLocal},  // 17 Add Local Procedure
    {u"code-variable", KTintField, ibAdd, ibLocal},  // 18 Add Local Variable
    {u"code-variable", KTintField, ibAdd, ibHint},  // 19 Add Explaining Variable
    {u"code-context", 0, ibAdd},  // 20 Add Parameter
    {u"document-edit"},  // 21 Edit
    {u"edit-delete"},  // 22 Delete
    {u"configure"},  // 23 Options
    {u"text-field"},  // 24 Rename
    {u"text-field", 0, ibLocal},  // 25 Rename Local
    {u"view-refresh"},  // 26 Refresh Document
    {u"tools"},  // 27 Tools
    {u"edit-paste"},  // 28 Clipboard
    {u"edit-cut"},  // 29 Cut
    {u"edit-copy"},  // 30 Copy
    {u"edit-paste"},  // 31 Paste
    {u"edit-paste", 0, ibFunction},  // 32 Paste Prototype
    {u"document-equal"},  // 33 Sync Implem-Declaration
    {u"code-function", KTintMethod, ibInherited},  // 34 Extract Method
    {u"document-properties", KTintProperty, ibInherited},  // 35 Extract Property
    {u"text-field", 0, ibFunction},  // 36 Rename Parameter
    {u"edit-link"},  // 37 Use Unit
    {u"document-open"},  // 38 Open File
    {u"format-text-code"},  // 39 String Wizard
    {u"format-text-code", 0, ibOk},  // 40 Module String Wizard
    {u"document-multiple"},  // 41 Multi File String Wizard
    {u"view-process-tree"},  // 42 Unit Dependencies
    {u"view-statistics"},  // 43 Linked Module Analyzer
    {u"document-swap"},  // 44 Convert Entity
    {u"document-swap", 0, ibConstant},  // 45 Convert to Const
    {u"code-variable", KTintField, ibInherited},  // 46 Convert to Field
    {u"code-function", KTintMethod, ibInherited},  // 47 Convert to Method
    {u"document-properties", KTintProperty, ibInherited},  // 48 Convert to Property
    {u"document-new-from-template"},  // 49 Apply Class Template
    {u"go-up"},  // 50 Previous Entity
    {u"go-down"},  // 51 Next Entity
    {u"transform-move-vertical"},  // 52 Up-Down
    {u"arrow-up"},  // 53 Move Up
    {u"arrow-down"},  // 54 Move Down
    {u"go-previous-use"},  // 55 Previous Ident
    {u"go-next-use"},  // 56 Next Ident
    {u"mark-location"},  // 57 Custom Ident
    {u"edit-find"},  // 58 Search Bar
    {u"view-catalog"},  // 59 Source Indexer
    {u"text-x-pascal"},  // 60 Source Indexer File
    {u"tag-events", KTintEvent},  // 61 Event Handler View
    {u"view-history"},  // 62 History
    {u"bookmark-new"},  // 63 Add to History
    {u"go-previous"},  // 64 History Back
    {u"emblem-favorite"},  // 65 Favorite
    {u"edit-undo"},  // 66 Undo
    {u"go-jump-declaration"},  // 67 Last Edit Position
    {u"code-context"},  // 68 Surround with
    {u"code-block"},  // 69 Surround with Try-Finally
    {u"code-block", 0, ibAdd},  // 70 Block Surround
    {u"view-sort-ascending"},  // 71 Sort Class
    {u"view-sort"},  // 72 Sort Rearrange
    {u"sort-name"},  // 73 Sort Text
    {u"tools-wizard"},  // 74 Creational Wizard
    {u"tools-wizard", 0, ibHint},  // 75 Attribute Wizard
    {u"edit-comment"},  // 76 Comment Entity
    {u"format-text-blockquote"},  // 77 Comment Line(s)
    {u"edit-duplicate"},  // 78 Duplicate Lines
    {u"document-swap"},  // 79 Reverse Assignment
    {u"code-context", 0, ibOk},  // 80 Parenthesis Wizard
    {u"view-split-left-right"},  // 81 Layout 1
    {u"view-split-top-bottom"},  // 82 Layout 2
    {u"format-list-ordered"},  // 83 Ordering
    {u"input-keyboard"},  // 84 Accelerator Wizard
    {u"text-wrap"},  // 85 Unwrap Lines
    {u"edit-find"},  // 86 IDE Find
    {u"edit-find-replace"},  // 87 IDE Find in files
    {u"edit-select-text"},  // 88 Sync Edit
    {u"format-text-code", 0, ibConstant},  // 89 GUID
    {u"object-group"},  // 90 Component
    {u"document-import"},  // 91 Import Assembly
    {u"dialog-ok-apply"},  // 92 Commit
    {u"dialog-cancel"},  // 93 Cancel
    {u"tools-check-spelling"},  // 94 Spell Check
    {u"help-hint"},  // 95 Tips
    {u"note"},  // 96 Edit Note
    {u"document-print"},  // 97 Printer
    {u"insert-text"},  // 98 Insert Snippet
    {u"document-edit", 0, ibLink},  // 99 Editor Provider
    {u"code-function", KTintMethod, ibOverload},  // 100 Overload
    {u"code-context", 0, ibHint},  // 101 Parameter Wizard
    {u"network-disconnect"},  // 102 Unlinked
    {u"code-variable", KTintField, ibOk},  // 103 Normalize Variables
    {u"code-variable", KTintField, ibOk, ibStatic},  // 104 Normalize Variables in Module
    {u"code-block", 0, ibHint},  // 105 Multiline Surround Wizard
    {u"edit-clear"},  // 106 Clear
    {u"format-list-unordered", 0, ibOk},  // 107 Normalize Uses Clause
    {u"format-justify-left"},  // 108 Align Code
    {u"code-class", KTintClass, ibLink},  // 109 Show Related Classes
    {u"draw-text"},  // 110 Text Tools
    {u"document-swap", 0, ibFunction},  // 111 Convert With statement
    {u"edit-find", 0, ibConstant},  // 112 Locate Type
    {u"games-hint"},  // 113 Suggest
    {u"edit-none"},  // 114 No Entity
    {u"folder"},  // 115 Unit-Folder
    {u"configure-shortcuts"},  // 116 Shortcut
    {u"dialog-error"},  // 117 Errors
    {u"dialog-warning"},  // 118 Warnings
    {u"dialog-information"},  // 119 Hints
    {u"view-form", KTintClass},  // 120 Form Class
    {u"code-class", KTintClass},  // 121 Class
    {u"code-class", KTintInterface},  // 122 Interface
    {u"structure", KTintRecord},  // 123 Record
    {u"object-group", KTintClass},  // 124 Object
    {u"code-class", KTintInterface, ibDynamic},  // 125 DispInterface
    {u"code-class", KTintClass, ibHelper},  // 126 Class Helper
    {u"structure", KTintRecord, ibHelper},  // 127 Record Helper
    {u"", 0, ibDefaultVisibility},  // 128 Visibility Default
    {u"", 0, ibStrictPrivate},  // 129 Visibility Strict Private
    {u"", 0, ibPrivate},  // 130 Visibility Private
    {u"", 0, ibStrictProtected},  // 131 Visibility Strict Protected
    {u"", 0, ibProtected},  // 132 Visibility Protected
    {u"", 0, ibPublic},  // 133 Visibility Public
    {u"", 0, ibPublished},  // 134 Visibility Published
    {u"", 0, ibAutomated},  // 135 Visibility Automated
    {u"code-variable", KTintField},  // 136 Member Field
    {u"code-function", KTintMethod},  // 137 Member Method
    {u"code-function", KTintFunction},  // 138 Member Function
    {u"document-properties", KTintProperty},  // 139 Member Property
    {u"tag-events", KTintEvent},  // 140 Member Event
    {u"go-jump", KTintType},  // 141 Member Resolution Clause
    {u"code-function"},  // 142 Procedure
    {u"code-function", 0, ibFunction},  // 143 Function
    {u"code-function", 0, ibLocal},  // 144 Nested Procedure
    {u"", 0, ibStatic},  // 145 Binding Static
    {u"", 0, ibVirtual},  // 146 Binding Virtual
    {u"", 0, ibAbstract},  // 147 Binding Abstract
    {u"", 0, ibOverride},  // 148 Binding Override
    {u"", 0, ibDynamic},  // 149 Binding Dynamic
    {u"", 0, ibMessage},  // 150 Binding Message
    {u"", 0, ibDynamic, ibAbstract},  // 151 Binding Dynamic Abstract
    {u"", 0, ibOperator},  // 152 Binding Operator
    {u"", 0, ibReadOnly},  // 153 Property Read only
    {u"", 0, ibWriteOnly},  // 154 Property Write only
    {u"", 0, ibReadWrite},  // 155 Property Read-Write
    {u"", 0, ibNoAccess},  // 156 Property no access
    {u"-", 0, ibReadOnly, ibOverride},  // 157 Property override Read only
    {u"-", 0, ibWriteOnly, ibOverride},  // 158 Property override Write only
    {u"-", 0, ibReadWrite, ibOverride},  // 159 Property override Read-Write
    {u"-", 0, ibNoAccess, ibOverride},  // 160 Property override no access
    {u"view-filter"},  // 161 Filter All Members
    {u"object-group", 0, ibHint},  // 162 Filter TComponent
    {u"view-form"},  // 163 Filter TControl
    {u"tag-events", KTintEvent, ibLink},  // 164 Filter Event Handler
    {u"code-block"},  // 165 Filter Region
    {u"link", KTintDelegate},  // 166 Delegate
    {u"code-typedef", KTintType},  // 167 Custom Type
    {u"arrow-down"},  // 168 Drop Down
    {u"code-block", KTintRecord},  // 169 Variant Section
    {u"code-variable", KTintField, ibStatic},  // 170 Member Static Field
    {u"code-variable", KTintField, ibConstant},  // 171 Member Constant
    {u"code-function", KTintMethod, ibDestructor},  // 172 Member Destructor
    {u"code-function", KTintMethod, ibConstructor, ibStatic},  // 173 Member Static Constructor
    {u"code-function", KTintMethod, ibConstructor},  // 174 Member Constructor
    {u"package"},  // 175 Package
    {u"format-list-unordered"},  // 176 Uses
    {u"format-list-ordered", KTintType},  // 177 Enumeration
    {u"tag-events", KTintEvent, ibOk},  // 178 Wired Event Handler
    {u"-", 0, ibFavorite},  // 179 Favorites (overlay)
    {u"code-class", KTintInterface, ibLink},  // 180 Interface Reference
    {u"edit-find"},  // 181 Search Results
    {u"link", KTintDelegate, ibFunction},  // 182 Function Pointer
    {u"arrow-up"},  // 183 Close Up
    {u"", 0, ibSealed},  // 184 Bind Sealed
    {u"", 0, ibNew},  // 185 Modifier New
    {u"", 0, ibUnsafe},  // 186 Modifier Unsafe
    {u"code-class", KTintClass, ibLink},  // 187 Class Reference
    {u"tools-report-bug"},  // 188 Bug View
    {u"format-connect-node"},  // 189 UML composition
    {u"format-add-node"},  // 190 UML aggregate
    {u"edit-node"},  // 191 UML owned
    {u"edit-reset"},  // 192 Assign Default Value
    {u"list-add"},  // 193 Add
    {u"edit-duplicate"},  // 194 Duplicate
    {u"go-down"},  // 195 Expand Down
    {u"go-next"},  // 196 Expand Right
    {u"go-up"},  // 197 Expand Up
    {u"go-previous"},  // 198 Expand Left
    {u"edit-select-all"},  // 199 Select All
    {u"insert-horizontal-rule"},  // 200 Separator
    {u"folder"},  // 201 Snippet Folder
    {u"insert-text", 0, ibHint},  // 202 Custom Snippet
    {u"insert-text", 0, ibOverride},  // 203 Snippet Override
    {u"insert-text"},  // 204 Predefined Snippet
    {u"insert-text", 0, ibAdd},  // 205 Add Snippet
    {u"text-field"},  // 206 Rename Snippet
    {u"edit-duplicate"},  // 207 Duplicate Snippet
    {u"edit-delete"},  // 208 Delete Snippet
    {u"document-edit"},  // 209 Edit Snippet
    {u"checkmark"},  // 210 Selected
    {u"edit-clear-all"},  // 211 Clear (Delete All)
    {u"edit-reset", 0, ibOk},  // 212 Assign Default Values To All
    {u"", 0, ibNoAccess},  // 213 Not Available
    {u"", 0, ibOk},  // 214 Available
    {u"format-text-code", 0, ibReadOnly},  // 215 Make Resourcestring
    {u"format-text-code", 0, ibConstant},  // 216 Make Constant
    {u"edit-comment", 0, ibNoAccess},  // 217 Add Do Not Localize Comment
    {u"mark-location", 0, ibHint},  // 218 Mark Line Custom
    {u"text-field"},  // 219 Rename Identifier
    {u"list-remove"},  // 220 Exclude Identifier
    {u"go-down-skip"},  // 221 Scroll Editor Window Down
    {u"go-up-skip"},  // 222 Scroll Editor Window Up
    {u"text-x-pascal"},  // 223 Source File
    {u"help-hint"},  // 224 Hint
    {u"view-list-text", 0, ibHint},  // 225 Edit List
    {u"", 0, ibOk},  // 226 Correct Mapping
    {u"", 0, ibAdd},  // 227 Unmapped (Add Mapping)
    {u"", 0, ibError},  // 228 Incorrect Mapping
    {u"", 0, ibWarning},  // 229 Not Found
    {u"format-text-code"},  // 230 Code
    {u"package-x-generic"},  // 231 Resource
    {u"package-x-generic", 0, ibHint},  // 232 Custom Resource
    {u"project-open"},  // 233 Open Project
    {u"media-playback-start"},  // 234 Analyze
    {u"document-export"},  // 235 Report
    {u"view-list-details"},  // 236 Modules
    {u"folder-open"},  // 237 Search Path
    {u"document-open"},  // 238 Open Module
    {u"document-open-recent"},  // 239 Load List
    {u"document-new", 0, ibAdd},  // 240 Add Files
    {u"document-edit", 0, ibLink},  // 241 Open In Ide
    {u"view-filter"},  // 242 Filter
    {u"format-text-code", 0, ibOk},  // 243 Convert String
    {u"project-open", 0, ibAdd},  // 244 Insert Project Files
    {u"document-save"},  // 245 Save List To File
    {u"view-sort-ascending"},  // 246 Sort
    {u"edit-clear-list"},  // 247 Remove Converted
    {u"view-list-details"},  // 248 Details View
    {u"document-new"},  // 249 New
    {u"document-open"},  // 250 Open
    {u"document-save"},  // 251 Save
    {u"document-save-as"},  // 252 Save As
    {u"process-stop"},  // 253 Abort-Stop Scanning
    {u"text-x-pascal", 0, ibOk},  // 254 Unit Found
    {u"text-x-pascal", 0, ibError},  // 255 Unit with Errors
    {u"text-x-pascal", 0, ibWarning},  // 256 Unit Not Found
    {u"view-refresh", 0, ibWarning},  // 257 Cyclic Dependent Unit
    {u"document-preview"},  // 258 Open-View Unit
    {u"view-refresh", 0, ibHint},  // 259 Cycles Report
    {u"document-export-table"},  // 260 Lattix LDM Export
    {u"go-previous"},  // 261 Navigate Backwards
    {u"go-next"},  // 262 Navigate Forward
    {u"view-list-tree", 0, ibHint},  // 263 Tree View Options
    {u"view-list-text"},  // 264 List View
    {u"", 0, ibPublic},  // 265 Public Used
    {u"", 0, ibPrivate},  // 266 Private Used
    {u"edit-find"},  // 267 Search
    {u"go-jump-definition"},  // 268 Locate In Editor
    {u"view-refresh"},  // 269 Refresh
    {u"view-refresh", 0, ibOk},  // 270 Refresh Views
    {u"go-up-skip"},  // 271 Collapse All
    {u"go-down-skip"},  // 272 Expand All
    {u"edit-find", 0, ibFunction},  // 273 Search Word At Cursor
    {u"tab-new"},  // 274 New Tab
    {u"tab-close"},  // 275 Close Tab
    {u"tab-close-other"},  // 276 Close Other Tabs
    {u"dialog-error"},  // 277 Show Errors
    {u"document-import", 0, ibLink},  // 278 Include File
}};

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
