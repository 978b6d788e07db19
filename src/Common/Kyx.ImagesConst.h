// The add-in's image index space: one named constant per image index, in index order, the
// name of each image, the shared image lists, the model image of each code item kind and the
// command table that gives command actions their image, caption and hint. Views and the
// display rows of the code model refer to images by these numbers; the image lists hold the
// images at the same positions.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Vcl/ThemeImages.h"

#include <QStringView>
#include <array>

namespace kyx {

// Forward declarations are enough here because both classes appear only behind pointers. A source
// file that calls their members, or passes a pointer to a class derived from TAction, must include
// the full definition itself, since the compiler cannot see the inheritance from these two lines.
class TAction;
class TCustomImageList;

// Lower bound of the index range. Together with LastKYXIMG it forms an inclusive range, so a loop
// over all images runs from FirstKYXIMG while the index is <= LastKYXIMG. It shares the value 0
// with the first image and adds no image of its own.
inline constexpr int FirstKYXIMG = 0;
// Zero is a real image, so a zero-initialised index selects this picture and does not mean "no
// image". Code that wants no image has to use a negative value, as InitializeKyxAction does with
// -1.
inline constexpr int KYXIMG_SHOWEXPLORER = 0;
inline constexpr int KYXIMG_NAVIGATE = 1;
// The numbers are plain ints written by hand, so the compiler reports neither a duplicate nor a
// gap. Inserting an image in the middle means renumbering every later constant and moving the
// matching entries of the name array, the theme image array and the image lists. A new constant
// placed at 10, for example, would push the present 10..278 up to 11..279.
inline constexpr int KYXIMG_ADD_CLASS = 2;
inline constexpr int KYXIMG_ADD_INTERFACE = 3;
inline constexpr int KYXIMG_ADD_RECORD = 4;
inline constexpr int KYXIMG_ADD_DESCENDANT = 5;
inline constexpr int KYXIMG_ADD_ENTITY = 6;
inline constexpr int KYXIMG_ADD_FIELD = 7;
inline constexpr int KYXIMG_ADD_METHOD = 8;
inline constexpr int KYXIMG_ADD_PROPERTY = 9;
inline constexpr int KYXIMG_ADD_INDEXER = 10;
inline constexpr int KYXIMG_ADD_EVENT = 11;
inline constexpr int KYXIMG_ADD_OPERATOR = 12;
inline constexpr int KYXIMG_ADD_RESOLUTION_CLAUSE = 13;
inline constexpr int KYXIMG_ADD_DELEGATE = 14;
inline constexpr int KYXIMG_ADD_DELEGATE_FROM_METHOD = 15;
inline constexpr int KYXIMG_ADD_PROCEDURE = 16;
inline constexpr int KYXIMG_ADD_LOCAL_PROCEDURE = 17;
inline constexpr int KYXIMG_ADD_LOCAL_VARIABLE = 18;
inline constexpr int KYXIMG_ADD_EXPLAINING_VARIABLE = 19;
inline constexpr int KYXIMG_ADD_PARAMETER = 20;
inline constexpr int KYXIMG_EDIT = 21;
inline constexpr int KYXIMG_DELETE = 22;
inline constexpr int KYXIMG_OPTIONS = 23;
inline constexpr int KYXIMG_RENAME = 24;
inline constexpr int KYXIMG_RENAME_LOCAL = 25;
inline constexpr int KYXIMG_REFRESH_DOCUMENT = 26;
inline constexpr int KYXIMG_TOOLS = 27;
inline constexpr int KYXIMG_CLIPBOARD = 28;
inline constexpr int KYXIMG_CUT = 29;
inline constexpr int KYXIMG_COPY = 30;
inline constexpr int KYXIMG_PASTE = 31;
inline constexpr int KYXIMG_PASTE_PROTOTYPE = 32;
inline constexpr int KYXIMG_SYNC_IMPLEM_DECLARATION = 33;
inline constexpr int KYXIMG_EXTRACT_METHOD = 34;
inline constexpr int KYXIMG_EXTRACT_PROPERTY = 35;
inline constexpr int KYXIMG_RENAME_PARAMETER = 36;
inline constexpr int KYXIMG_USE_UNIT = 37;
inline constexpr int KYXIMG_OPEN_FILE = 38;
inline constexpr int KYXIMG_STRING_WIZARD = 39;
inline constexpr int KYXIMG_MODULE_STRING_WIZARD = 40;
inline constexpr int KYXIMG_MULTI_FILE_STRING_WIZARD = 41;
inline constexpr int KYXIMG_UNIT_DEPENDENCIES = 42;
inline constexpr int KYXIMG_LINKED_MODULE_ANALYZER = 43;
inline constexpr int KYXIMG_CONVERT_ENTITY = 44;
inline constexpr int KYXIMG_CONVERT_TO_CONST = 45;
inline constexpr int KYXIMG_CONVERT_TO_FIELD = 46;
inline constexpr int KYXIMG_CONVERT_TO_METHOD = 47;
inline constexpr int KYXIMG_CONVERT_TO_PROPERTY = 48;
inline constexpr int KYXIMG_APPLY_CLASS_TEMPLATE = 49;
inline constexpr int KYXIMG_PREVIOUS_ENTITY = 50;
inline constexpr int KYXIMG_NEXT_ENTITY = 51;
inline constexpr int KYXIMG_UP_DOWN = 52;
// The up image comes before the down image here (53, 54), while the editor scrolling pair further
// down has down first (221, 222). Choose by constant name; an offset that works for one pair picks
// the opposite direction in the other.
inline constexpr int KYXIMG_MOVE_UP = 53;
inline constexpr int KYXIMG_MOVE_DOWN = 54;
inline constexpr int KYXIMG_PREVIOUS_IDENT = 55;
inline constexpr int KYXIMG_NEXT_IDENT = 56;
inline constexpr int KYXIMG_CUSTOM_IDENT = 57;
inline constexpr int KYXIMG_SEARCH_BAR = 58;
inline constexpr int KYXIMG_SOURCE_INDEXER = 59;
inline constexpr int KYXIMG_SOURCE_INDEXER_FILE = 60;
inline constexpr int KYXIMG_EVENT_HANDLER_VIEW = 61;
inline constexpr int KYXIMG_HISTORY = 62;
inline constexpr int KYXIMG_ADD_TO_HISTORY = 63;
inline constexpr int KYXIMG_HISTORY_BACK = 64;
inline constexpr int KYXIMG_FAVORITE = 65;
inline constexpr int KYXIMG_UNDO = 66;
inline constexpr int KYXIMG_LAST_EDIT_POSITION = 67;
inline constexpr int KYXIMG_SURROUND_WITH = 68;
inline constexpr int KYXIMG_SURROUND_WITH_TRY_FINALLY = 69;
inline constexpr int KYXIMG_BLOCK_SURROUND = 70;
inline constexpr int KYXIMG_SORT_CLASS = 71;
inline constexpr int KYXIMG_SORT_REARRANGE = 72;
inline constexpr int KYXIMG_SORT_TEXT = 73;
inline constexpr int KYXIMG_CREATIONAL_WIZARD = 74;
inline constexpr int KYXIMG_ATTRIBUTE_WIZARD = 75;
inline constexpr int KYXIMG_COMMENT_ENTITY = 76;
inline constexpr int KYXIMG_COMMENT_LINE_S = 77;
inline constexpr int KYXIMG_DUPLICATE_LINES = 78;
inline constexpr int KYXIMG_REVERSE_ASSIGNMENT = 79;
inline constexpr int KYXIMG_PARENTHESIS_WIZARD = 80;
inline constexpr int KYXIMG_LAYOUT_1 = 81;
inline constexpr int KYXIMG_LAYOUT_2 = 82;
inline constexpr int KYXIMG_ORDERING = 83;
inline constexpr int KYXIMG_ACCELERATOR_WIZARD = 84;
inline constexpr int KYXIMG_UNWRAP_LINES = 85;
inline constexpr int KYXIMG_IDE_FIND = 86;
inline constexpr int KYXIMG_IDE_FIND_IN_FILES = 87;
inline constexpr int KYXIMG_SYNC_EDIT = 88;
inline constexpr int KYXIMG_GUID = 89;
inline constexpr int KYXIMG_COMPONENT = 90;
inline constexpr int KYXIMG_IMPORT_ASSEMBLY = 91;
inline constexpr int KYXIMG_COMMIT = 92;
inline constexpr int KYXIMG_CANCEL = 93;
inline constexpr int KYXIMG_SPELL_CHECK = 94;
inline constexpr int KYXIMG_TIPS = 95;
inline constexpr int KYXIMG_EDIT_NOTE = 96;
inline constexpr int KYXIMG_PRINTER = 97;
inline constexpr int KYXIMG_INSERT_SNIPPET = 98;
inline constexpr int KYXIMG_EDITOR_PROVIDER = 99;
inline constexpr int KYXIMG_OVERLOAD = 100;
inline constexpr int KYXIMG_PARAMETER_WIZARD = 101;
inline constexpr int KYXIMG_UNLINKED = 102;
inline constexpr int KYXIMG_NORMALIZE_VARIABLES = 103;
inline constexpr int KYXIMG_NORMALIZE_VARIABLES_IN_MODULE = 104;
inline constexpr int KYXIMG_MULTILINE_SURROUND_WIZARD = 105;
inline constexpr int KYXIMG_CLEAR = 106;
inline constexpr int KYXIMG_NORMALIZE_USES_CLAUSE = 107;
inline constexpr int KYXIMG_ALIGN_CODE = 108;
inline constexpr int KYXIMG_SHOW_RELATED_CLASSES = 109;
inline constexpr int KYXIMG_TEXT_TOOLS = 110;
inline constexpr int KYXIMG_CONVERT_WITH_STATEMENT = 111;
inline constexpr int KYXIMG_LOCATE_TYPE = 112;
inline constexpr int KYXIMG_SUGGEST = 113;
inline constexpr int KYXIMG_NO_ENTITY = 114;
inline constexpr int KYXIMG_UNIT_FOLDER = 115;
inline constexpr int KYXIMG_SHORTCUT = 116;
// Errors, warnings and hints take three consecutive indexes, 117..119, in falling order of
// severity.
inline constexpr int KYXIMG_ERRORS = 117;
inline constexpr int KYXIMG_WARNINGS = 118;
// Differs by one letter from KYXIMG_HINT, which is 224. Both are ints, so mixing them up compiles
// and simply shows another picture.
inline constexpr int KYXIMG_HINTS = 119;
inline constexpr int KYXIMG_FORM_CLASS = 120;
// The class-like types from here to KYXIMG_RECORD_HELPER fill 121..127, but this is not the full
// set of type images. The form class sits just before at 120, and delegate (166), custom type
// (167) and enumeration (177) lie far outside, so a range test on 121..127 does not answer whether
// an image stands for a type.
inline constexpr int KYXIMG_CLASS = 121;
inline constexpr int KYXIMG_INTERFACE = 122;
inline constexpr int KYXIMG_RECORD = 123;
inline constexpr int KYXIMG_OBJECT = 124;
inline constexpr int KYXIMG_DISPINTERFACE = 125;
inline constexpr int KYXIMG_CLASS_HELPER = 126;
inline constexpr int KYXIMG_RECORD_HELPER = 127;
// Start of the visibility block, 128..135, with the default visibility first and then strict
// private through published and automated. The position in the block is the index minus 128:
// public is 133 - 128 = 5. Keep the block contiguous and in this order if anything is derived from
// such an offset.
inline constexpr int KYXIMG_VISIBILITY_DEFAULT = 128;
inline constexpr int KYXIMG_VISIBILITY_STRICT_PRIVATE = 129;
inline constexpr int KYXIMG_VISIBILITY_PRIVATE = 130;
inline constexpr int KYXIMG_VISIBILITY_STRICT_PROTECTED = 131;
inline constexpr int KYXIMG_VISIBILITY_PROTECTED = 132;
inline constexpr int KYXIMG_VISIBILITY_PUBLIC = 133;
inline constexpr int KYXIMG_VISIBILITY_PUBLISHED = 134;
inline constexpr int KYXIMG_VISIBILITY_AUTOMATED = 135;
// The member images are split over two ranges: 136..141 here, and 170..174 for static field,
// constant, destructor, static constructor and constructor. Code that tests for a member image by
// range has to cover both.
inline constexpr int KYXIMG_MEMBER_FIELD = 136;
inline constexpr int KYXIMG_MEMBER_METHOD = 137;
inline constexpr int KYXIMG_MEMBER_FUNCTION = 138;
inline constexpr int KYXIMG_MEMBER_PROPERTY = 139;
inline constexpr int KYXIMG_MEMBER_EVENT = 140;
inline constexpr int KYXIMG_MEMBER_RESOLUTION_CLAUSE = 141;
// Procedure and function follow the same order as the member method and member function images,
// five places later: 137 + 5 = 142 and 138 + 5 = 143. The nested procedure at 144 has no separate
// function image beside it.
inline constexpr int KYXIMG_PROCEDURE = 142;
inline constexpr int KYXIMG_FUNCTION = 143;
inline constexpr int KYXIMG_NESTED_PROCEDURE = 144;
// Start of the method binding block, 145..152. The sealed image is not part of it;
// KYXIMG_BIND_SEALED stands apart at 184.
inline constexpr int KYXIMG_BINDING_STATIC = 145;
inline constexpr int KYXIMG_BINDING_VIRTUAL = 146;
inline constexpr int KYXIMG_BINDING_ABSTRACT = 147;
inline constexpr int KYXIMG_BINDING_OVERRIDE = 148;
inline constexpr int KYXIMG_BINDING_DYNAMIC = 149;
inline constexpr int KYXIMG_BINDING_MESSAGE = 150;
inline constexpr int KYXIMG_BINDING_DYNAMIC_ABSTRACT = 151;
inline constexpr int KYXIMG_BINDING_OPERATOR = 152;
// First of two parallel groups of four for property access, in the order read-only, write-only,
// read-write, no access.
inline constexpr int KYXIMG_PROPERTY_READ_ONLY = 153;
inline constexpr int KYXIMG_PROPERTY_WRITE_ONLY = 154;
inline constexpr int KYXIMG_PROPERTY_READ_WRITE = 155;
inline constexpr int KYXIMG_PROPERTY_NO_ACCESS = 156;
// The override group repeats the order of the four access images above, so an override image is
// the plain one plus 4: read-write is 155 and its override form 155 + 4 = 159. Changing the order
// or size of one group without the other breaks this correspondence.
inline constexpr int KYXIMG_PROPERTY_OVERRIDE_READ_ONLY = 157;
inline constexpr int KYXIMG_PROPERTY_OVERRIDE_WRITE_ONLY = 158;
inline constexpr int KYXIMG_PROPERTY_OVERRIDE_READ_WRITE = 159;
inline constexpr int KYXIMG_PROPERTY_OVERRIDE_NO_ACCESS = 160;
inline constexpr int KYXIMG_FILTER_ALL_MEMBERS = 161;
inline constexpr int KYXIMG_FILTER_TCOMPONENT = 162;
inline constexpr int KYXIMG_FILTER_TCONTROL = 163;
inline constexpr int KYXIMG_FILTER_EVENT_HANDLER = 164;
inline constexpr int KYXIMG_FILTER_REGION = 165;
inline constexpr int KYXIMG_DELEGATE = 166;
// Also the fallback result of CodeItemModelImageIndex. A code item kind that has no image of its
// own therefore shows this picture and raises no error, so a newly added kind that was left out of
// the mapping is noticed only by its generic image.
inline constexpr int KYXIMG_CUSTOM_TYPE = 167;
inline constexpr int KYXIMG_DROP_DOWN = 168;
inline constexpr int KYXIMG_VARIANT_SECTION = 169;
inline constexpr int KYXIMG_MEMBER_STATIC_FIELD = 170;
inline constexpr int KYXIMG_MEMBER_CONSTANT = 171;
inline constexpr int KYXIMG_MEMBER_DESTRUCTOR = 172;
inline constexpr int KYXIMG_MEMBER_STATIC_CONSTRUCTOR = 173;
inline constexpr int KYXIMG_MEMBER_CONSTRUCTOR = 174;
inline constexpr int KYXIMG_PACKAGE = 175;
inline constexpr int KYXIMG_USES = 176;
inline constexpr int KYXIMG_ENUMERATION = 177;
inline constexpr int KYXIMG_WIRED_EVENT_HANDLER = 178;
inline constexpr int KYXIMG_FAVORITES_OVERLAY = 179;
inline constexpr int KYXIMG_INTERFACE_REFERENCE = 180;
inline constexpr int KYXIMG_SEARCH_RESULTS = 181;
inline constexpr int KYXIMG_FUNCTION_POINTER = 182;
// The counterpart of KYXIMG_DROP_DOWN, but 15 places after it (168 and 183), so neither can be
// reached from the other by adding or subtracting one.
inline constexpr int KYXIMG_CLOSE_UP = 183;
inline constexpr int KYXIMG_BIND_SEALED = 184;
inline constexpr int KYXIMG_MODIFIER_NEW = 185;
inline constexpr int KYXIMG_MODIFIER_UNSAFE = 186;
inline constexpr int KYXIMG_CLASS_REFERENCE = 187;
inline constexpr int KYXIMG_BUG_VIEW = 188;
inline constexpr int KYXIMG_UML_COMPOSITION = 189;
inline constexpr int KYXIMG_UML_AGGREGATE = 190;
inline constexpr int KYXIMG_UML_OWNED = 191;
inline constexpr int KYXIMG_ASSIGN_DEFAULT_VALUE = 192;
inline constexpr int KYXIMG_ADD = 193;
inline constexpr int KYXIMG_DUPLICATE = 194;
// The four directions run down, right, up, left (195..198), which is neither alphabetical nor
// clockwise. Use the names when choosing a direction.
inline constexpr int KYXIMG_EXPAND_DOWN = 195;
inline constexpr int KYXIMG_EXPAND_RIGHT = 196;
inline constexpr int KYXIMG_EXPAND_UP = 197;
inline constexpr int KYXIMG_EXPAND_LEFT = 198;
inline constexpr int KYXIMG_SELECT_ALL = 199;
inline constexpr int KYXIMG_SEPARATOR = 200;
inline constexpr int KYXIMG_SNIPPET_FOLDER = 201;
inline constexpr int KYXIMG_CUSTOM_SNIPPET = 202;
inline constexpr int KYXIMG_SNIPPET_OVERRIDE = 203;
inline constexpr int KYXIMG_PREDEFINED_SNIPPET = 204;
inline constexpr int KYXIMG_ADD_SNIPPET = 205;
inline constexpr int KYXIMG_RENAME_SNIPPET = 206;
inline constexpr int KYXIMG_DUPLICATE_SNIPPET = 207;
inline constexpr int KYXIMG_DELETE_SNIPPET = 208;
inline constexpr int KYXIMG_EDIT_SNIPPET = 209;
inline constexpr int KYXIMG_SELECTED = 210;
inline constexpr int KYXIMG_CLEAR_DELETE_ALL = 211;
inline constexpr int KYXIMG_ASSIGN_DEFAULT_VALUES_TO_ALL = 212;
// The negative state comes first: 213 is not available, 214 is available. Adding a bool that is
// true when the item is available to 213 gives the right image; swapping the two lines would
// invert it.
inline constexpr int KYXIMG_NOT_AVAILABLE = 213;
inline constexpr int KYXIMG_AVAILABLE = 214;
inline constexpr int KYXIMG_MAKE_RESOURCESTRING = 215;
inline constexpr int KYXIMG_MAKE_CONSTANT = 216;
inline constexpr int KYXIMG_ADD_DO_NOT_LOCALIZE_COMMENT = 217;
inline constexpr int KYXIMG_MARK_LINE_CUSTOM = 218;
inline constexpr int KYXIMG_RENAME_IDENTIFIER = 219;
inline constexpr int KYXIMG_EXCLUDE_IDENTIFIER = 220;
inline constexpr int KYXIMG_SCROLL_EDITOR_WINDOW_DOWN = 221;
inline constexpr int KYXIMG_SCROLL_EDITOR_WINDOW_UP = 222;
inline constexpr int KYXIMG_SOURCE_FILE = 223;
inline constexpr int KYXIMG_HINT = 224;
inline constexpr int KYXIMG_EDIT_LIST = 225;
inline constexpr int KYXIMG_CORRECT_MAPPING = 226;
inline constexpr int KYXIMG_UNMAPPED_ADD_MAPPING = 227;
inline constexpr int KYXIMG_INCORRECT_MAPPING = 228;
inline constexpr int KYXIMG_NOT_FOUND = 229;
inline constexpr int KYXIMG_CODE = 230;
inline constexpr int KYXIMG_RESOURCE = 231;
inline constexpr int KYXIMG_CUSTOM_RESOURCE = 232;
inline constexpr int KYXIMG_OPEN_PROJECT = 233;
inline constexpr int KYXIMG_ANALYZE = 234;
inline constexpr int KYXIMG_REPORT = 235;
inline constexpr int KYXIMG_MODULES = 236;
inline constexpr int KYXIMG_SEARCH_PATH = 237;
inline constexpr int KYXIMG_OPEN_MODULE = 238;
inline constexpr int KYXIMG_LOAD_LIST = 239;
inline constexpr int KYXIMG_ADD_FILES = 240;
inline constexpr int KYXIMG_OPEN_IN_IDE = 241;
inline constexpr int KYXIMG_FILTER = 242;
inline constexpr int KYXIMG_CONVERT_STRING = 243;
inline constexpr int KYXIMG_INSERT_PROJECT_FILES = 244;
inline constexpr int KYXIMG_SAVE_LIST_TO_FILE = 245;
inline constexpr int KYXIMG_SORT = 246;
inline constexpr int KYXIMG_REMOVE_CONVERTED = 247;
inline constexpr int KYXIMG_DETAILS_VIEW = 248;
inline constexpr int KYXIMG_NEW = 249;
inline constexpr int KYXIMG_OPEN = 250;
inline constexpr int KYXIMG_SAVE = 251;
inline constexpr int KYXIMG_SAVE_AS = 252;
inline constexpr int KYXIMG_ABORT_STOP_SCANNING = 253;
inline constexpr int KYXIMG_UNIT_FOUND = 254;
inline constexpr int KYXIMG_UNIT_WITH_ERRORS = 255;
inline constexpr int KYXIMG_UNIT_NOT_FOUND = 256;
inline constexpr int KYXIMG_CYCLIC_DEPENDENT_UNIT = 257;
inline constexpr int KYXIMG_OPEN_VIEW_UNIT = 258;
inline constexpr int KYXIMG_CYCLES_REPORT = 259;
inline constexpr int KYXIMG_LATTIX_LDM_EXPORT = 260;
inline constexpr int KYXIMG_NAVIGATE_BACKWARDS = 261;
inline constexpr int KYXIMG_NAVIGATE_FORWARD = 262;
inline constexpr int KYXIMG_TREE_VIEW_OPTIONS = 263;
inline constexpr int KYXIMG_LIST_VIEW = 264;
inline constexpr int KYXIMG_PUBLIC_USED = 265;
inline constexpr int KYXIMG_PRIVATE_USED = 266;
inline constexpr int KYXIMG_SEARCH = 267;
inline constexpr int KYXIMG_LOCATE_IN_EDITOR = 268;
inline constexpr int KYXIMG_REFRESH = 269;
inline constexpr int KYXIMG_REFRESH_VIEWS = 270;
inline constexpr int KYXIMG_COLLAPSE_ALL = 271;
inline constexpr int KYXIMG_EXPAND_ALL = 272;
inline constexpr int KYXIMG_SEARCH_WORD_AT_CURSOR = 273;
inline constexpr int KYXIMG_NEW_TAB = 274;
inline constexpr int KYXIMG_CLOSE_TAB = 275;
inline constexpr int KYXIMG_CLOSE_OTHER_TABS = 276;
inline constexpr int KYXIMG_SHOW_ERRORS = 277;
// The highest index. To append an image, give it 279, point LastKYXIMG at the new constant, and
// add an entry at the end of both arrays and a picture at position 279 of the image lists.
inline constexpr int KYXIMG_INCLUDE_FILE = 278;
// Refers to the last constant by name and drives KYXIMG_NamesCount, at present 278 + 1 = 279,
// which sizes both the name and the theme image array. If it is left behind after an image is
// appended, the arrays stay one element short and the new index points past their end.
inline constexpr int LastKYXIMG = KYXIMG_INCLUDE_FILE;

// The name of each image index, 0..278, in index order; the command actions' images are looked
// up by these names in image collections.
inline constexpr int KYXIMG_NamesCount = LastKYXIMG + 1;
// The fixed size rejects too many initialisers but not too few: missing ones leave null names at
// the end, and an omission in the middle shifts every later name. operator[] does no range check,
// so the negative "no image" values must be filtered out before indexing.
extern const std::array<QStringView, KYXIMG_NamesCount> KYXIMG_Names;
// The picture of each image by index: a theme icon chosen by meaning, its tint and badges.
extern const std::array<TThemeImage, KYXIMG_NamesCount> KYXIMG_ThemeImages;

// The shared image lists, set by the images data module while it lives (nullptr before):
// KyxImages, KyxModelImages and KyxIDEActionImages name the same list of the add-in's
// images; IDEImageList holds the IDE's own images, TemplateImageList those of class templates.
extern TCustomImageList* KyxImages;
// A separate pointer variable, not a reference to KyxImages. Whoever sets or clears the shared
// list has to assign all three names, because changing one leaves the other two pointing at the
// previous list.
extern TCustomImageList* KyxModelImages;
extern TCustomImageList* KyxIDEActionImages;
// Has the same pointer type as the add-in's lists, so the compiler does not notice a KYXIMG_ index
// used with it. Its positions belong to the IDE's images, and such an index would pick an
// unrelated picture or none.
extern TCustomImageList* IDEImageList;
// Indexed by its own template images, not by the KYXIMG_ constants. As with the other lists, read
// the pointer when it is needed and allow for nullptr; a copy taken during static initialisation
// would keep the null value.
extern TCustomImageList* TemplateImageList;

// Prepares a command action designed with the placeholder hint "@": ImageIndex becomes the
// larger of -1 and KyxImageIndex (-2 and -3 stand for commands without an image), caption and
// hint ("@" headline "|" details, "\N\L" marking a line break) come from the command table.
// A hint other than "@" or an index the table lacks raises EAssertionFailed whose message is
// the index in decimal.
void InitializeKyxAction(TAction* Action, int KyxImageIndex);

// The model image of a code item kind; a kind without an image of its own gives the image of
// a custom type (167).
int CodeItemModelImageIndex(TCodeItemKind Kind);

}  // namespace kyx
