// The enhanced keyboard BIOS's translation of scan codes into keyboard
// words, the lock keys' effect on them, the enhanced read's fill-in rule and
// the keyboard interrupt's press of a key.
#include "platform/emulated/keyboard.h"

namespace pc {

namespace {

constexpr uint16_t kNone = 0;

// Scan code 37h is the keypad's * (PrtSc with Shift on the 84-key board);
// 47h-53h are the keypad, whose digit keys are also the cursor keys.
bool IsKeypad(uint8_t scan) { return scan == 0x37 || (scan >= 0x47 && scan <= 0x53); }

// The keypad keys that Num Lock turns into digits (not - and +).
bool IsKeypadDigit(uint8_t scan) { return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E; }

bool IsLetter(uint8_t character) { return (character | 0x20) >= 'a' && (character | 0x20) <= 'z'; }

// The keys sent with E0h. The cursor and editing block ignore Shift and
// Num Lock and keep E0h as their character, so a program can tell them
// from the keypad; with Alt they have codes of their own (97h-A3h).
struct GreyKey {
    uint8_t scan;
    KeyWords words;
};
constexpr GreyKey kGreyKeys[] = {
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // Page Up
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // Page Down
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
};

}  // namespace

const KeyWords kKeyTable[kLastScanCode + 1] = {
    /* 00h */ {kNone, kNone, kNone, kNone},
    /* 01h Esc */ {0x011B, 0x011B, 0x011B, 0x01F0},
    /* 02h 1! */ {0x0231, 0x0221, kNone, 0x7800},
    /* 03h 2@ */ {0x0332, 0x0340, 0x0300, 0x7900},
    /* 04h 3# */ {0x0433, 0x0423, kNone, 0x7A00},
    /* 05h 4$ */ {0x0534, 0x0524, kNone, 0x7B00},
    /* 06h 5% */ {0x0635, 0x0625, kNone, 0x7C00},
    /* 07h 6^ */ {0x0736, 0x075E, 0x071E, 0x7D00},
    /* 08h 7& */ {0x0837, 0x0826, kNone, 0x7E00},
    /* 09h 8* */ {0x0938, 0x092A, kNone, 0x7F00},
    /* 0Ah 9( */ {0x0A39, 0x0A28, kNone, 0x8000},
    /* 0Bh 0) */ {0x0B30, 0x0B29, kNone, 0x8100},
    /* 0Ch -_ */ {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    /* 0Dh =+ */ {0x0D3D, 0x0D2B, kNone, 0x8300},
    /* 0Eh Backspace */ {0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    /* 0Fh Tab */ {0x0F09, 0x0F00, 0x9400, 0xA500},
    /* 10h Q */ {0x1071, 0x1051, 0x1011, 0x1000},
    /* 11h W */ {0x1177, 0x1157, 0x1117, 0x1100},
    /* 12h E */ {0x1265, 0x1245, 0x1205, 0x1200},
    /* 13h R */ {0x1372, 0x1352, 0x1312, 0x1300},
    /* 14h T */ {0x1474, 0x1454, 0x1414, 0x1400},
    /* 15h Y */ {0x1579, 0x1559, 0x1519, 0x1500},
    /* 16h U */ {0x1675, 0x1655, 0x1615, 0x1600},
    /* 17h I */ {0x1769, 0x1749, 0x1709, 0x1700},
    /* 18h O */ {0x186F, 0x184F, 0x180F, 0x1800},
    /* 19h P */ {0x1970, 0x1950, 0x1910, 0x1900},
    /* 1Ah [{ */ {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    /* 1Bh ]} */ {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    /* 1Ch Enter */ {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
    /* 1Dh Ctrl */ {kNone, kNone, kNone, kNone},
    /* 1Eh A */ {0x1E61, 0x1E41, 0x1E01, 0x1E00},
    /* 1Fh S */ {0x1F73, 0x1F53, 0x1F13, 0x1F00},
    /* 20h D */ {0x2064, 0x2044, 0x2004, 0x2000},
    /* 21h F */ {0x2166, 0x2146, 0x2106, 0x2100},
    /* 22h G */ {0x2267, 0x2247, 0x2207, 0x2200},
    /* 23h H */ {0x2368, 0x2348, 0x2308, 0x2300},
    /* 24h J */ {0x246A, 0x244A, 0x240A, 0x2400},
    /* 25h K */ {0x256B, 0x254B, 0x250B, 0x2500},
    /* 26h L */ {0x266C, 0x264C, 0x260C, 0x2600},
    /* 27h ;: */ {0x273B, 0x273A, kNone, 0x27F0},
    /* 28h '" */ {0x2827, 0x2822, kNone, 0x28F0},
    /* 29h `~ */ {0x2960, 0x297E, kNone, 0x29F0},
    /* 2Ah left Shift */ {kNone, kNone, kNone, kNone},
    /* 2Bh \| */ {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    /* 2Ch Z */ {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    /* 2Dh X */ {0x2D78, 0x2D58, 0x2D18, 0x2D00},
    /* 2Eh C */ {0x2E63, 0x2E43, 0x2E03, 0x2E00},
    /* 2Fh V */ {0x2F76, 0x2F56, 0x2F16, 0x2F00},
    /* 30h B */ {0x3062, 0x3042, 0x3002, 0x3000},
    /* 31h N */ {0x316E, 0x314E, 0x310E, 0x3100},
    /* 32h M */ {0x326D, 0x324D, 0x320D, 0x3200},
    /* 33h ,< */ {0x332C, 0x333C, kNone, 0x33F0},
    /* 34h .> */ {0x342E, 0x343E, kNone, 0x34F0},
    /* 35h /? */ {0x352F, 0x353F, kNone, 0x35F0},
    /* 36h right Shift */ {kNone, kNone, kNone, kNone},
    /* 37h keypad * */ {0x372A, 0x372A, 0x9600, 0x37F0},
    /* 38h Alt */ {kNone, kNone, kNone, kNone},
    /* 39h Space */ {0x3920, 0x3920, 0x3920, 0x3920},
    /* 3Ah Caps Lock */ {kNone, kNone, kNone, kNone},
    /* 3Bh F1 */ {0x3B00, 0x5400, 0x5E00, 0x6800},
    /* 3Ch F2 */ {0x3C00, 0x5500, 0x5F00, 0x6900},
    /* 3Dh F3 */ {0x3D00, 0x5600, 0x6000, 0x6A00},
    /* 3Eh F4 */ {0x3E00, 0x5700, 0x6100, 0x6B00},
    /* 3Fh F5 */ {0x3F00, 0x5800, 0x6200, 0x6C00},
    /* 40h F6 */ {0x4000, 0x5900, 0x6300, 0x6D00},
    /* 41h F7 */ {0x4100, 0x5A00, 0x6400, 0x6E00},
    /* 42h F8 */ {0x4200, 0x5B00, 0x6500, 0x6F00},
    /* 43h F9 */ {0x4300, 0x5C00, 0x6600, 0x7000},
    /* 44h F10 */ {0x4400, 0x5D00, 0x6700, 0x7100},
    /* 45h Num Lock */ {kNone, kNone, kNone, kNone},
    /* 46h Scroll Lock */ {kNone, kNone, kNone, kNone},
    /* 47h keypad 7 Home */ {0x4700, 0x4737, 0x7700, kNone},
    /* 48h keypad 8 Up */ {0x4800, 0x4838, 0x8D00, kNone},
    /* 49h keypad 9 PgUp */ {0x4900, 0x4939, 0x8400, kNone},
    /* 4Ah keypad - */ {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},
    /* 4Bh keypad 4 Left */ {0x4B00, 0x4B34, 0x7300, kNone},
    /* 4Ch keypad 5 */ {0x4CF0, 0x4C35, 0x8F00, kNone},
    /* 4Dh keypad 6 Right */ {0x4D00, 0x4D36, 0x7400, kNone},
    /* 4Eh keypad + */ {0x4E2B, 0x4E2B, 0x9000, 0x4EF0},
    /* 4Fh keypad 1 End */ {0x4F00, 0x4F31, 0x7500, kNone},
    /* 50h keypad 2 Down */ {0x5000, 0x5032, 0x9100, kNone},
    /* 51h keypad 3 PgDn */ {0x5100, 0x5133, 0x7600, kNone},
    /* 52h keypad 0 Ins */ {0x5200, 0x5230, 0x9200, kNone},
    /* 53h keypad . Del */ {0x5300, 0x532E, 0x9300, kNone},
    /* 54h SysRq */ {kNone, kNone, kNone, kNone},
    /* 55h */ {kNone, kNone, kNone, kNone},
    /* 56h the 102nd key */ {0x565C, 0x567C, kNone, kNone},
    /* 57h F11 */ {0x8500, 0x8700, 0x8900, 0x8B00},
    /* 58h F12 */ {0x8600, 0x8800, 0x8A00, 0x8C00},
};

KeyShift ShiftOf(const ShiftState& state) {
    if (state.alt) return KeyShift::Alt;
    if (state.ctrl) return KeyShift::Ctrl;
    if (state.shift) return KeyShift::Shift;
    return KeyShift::Normal;
}

KeyWords WordsOf(Key key) {
    if (key.grey) {
        for (const GreyKey& g : kGreyKeys) {
            if (g.scan == key.scan) return g.words;
        }
        return KeyWords{};
    }
    return key.scan <= kLastScanCode ? kKeyTable[key.scan] : KeyWords{};
}

uint16_t BufferedWord(Key key, const ShiftState& state) {
    const KeyWords words = WordsOf(key);
    KeyShift shift = ShiftOf(state);
    if (shift == KeyShift::Normal || shift == KeyShift::Shift) {
        // A lock key inverts Shift for the keys it governs.
        const bool inverted = key.grey                  ? false
                              : IsKeypadDigit(key.scan) ? state.numLock
                                                        : state.capsLock && IsLetter(words.normal & 0xFF);
        if (inverted) shift = shift == KeyShift::Shift ? KeyShift::Normal : KeyShift::Shift;
    }
    switch (shift) {
        case KeyShift::Normal: return words.normal;
        case KeyShift::Shift: return words.shift;
        case KeyShift::Ctrl: return words.ctrl;
        case KeyShift::Alt: return words.alt;
    }
    return kNone;
}

bool IsCtrlBreak(Key key, const ShiftState& state) { return key.scan == scan::kScrollLock && state.ctrl && !state.alt; }

bool KeyOfCharacter(uint8_t character, uint8_t& scan, bool& shifted) {
    if (character < 0x20 || character > 0x7E) return false;
    // The main block's key: '*' and '+' are on the keypad as well.
    for (uint8_t s = 1; s <= kLastScanCode; ++s) {
        if (IsKeypad(s)) continue;
        const KeyWords& words = kKeyTable[s];
        if ((words.normal & 0xFF) == character || (words.shift & 0xFF) == character) {
            scan = s;
            shifted = (words.normal & 0xFF) != character;
            return true;
        }
    }
    return false;
}

uint16_t EnhancedReadWord(uint16_t buffered) {
    if ((buffered & 0xFF) == 0xF0 && (buffered >> 8) != 0) {
        return static_cast<uint16_t>(buffered & 0xFF00);
    }
    return buffered;
}

bool PressKey(Machine& machine, Key key, const ShiftState& state) {
    if (IsCtrlBreak(key, state)) {
        PressCtrlBreak(machine);
        return true;
    }
    const uint16_t word = BufferedWord(key, state);
    return word != kNone && PushKey(machine, word);
}

}  // namespace pc
