// The stored credits screen (stand-in art for rows 8-48).
#include "credits/credits_pieces.h"

#include "platform/forbidden.h"

namespace {

// Stores the screen as short byte strings that the console turns into coloured text, none longer
// than 60 bytes. A row may be spread over several pieces: the line end written after each piece
// moves the cursor to the next row, ESC[A brings it back up, and ESC[nC skips the columns already
// drawn. Colours stay set from piece to piece, so the strings work only in the order of
// creditsPieces. The 91 writes contain 43 ESC[A, so they fill 48 rows and leave the cursor on row
// 49; a shorter screen would scroll the top away.
const uint8_t kBytes00[] = "\033[3C\033[0;1;36m\332\304\304\304\033[0;36m\304\304\304\033[1;30m\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304";
// kBytes00 skips 3 columns, draws 24 and does not go back up, so this piece opens with ESC[A
// itself and skips 3 + 24 = 27 columns to carry the same line on. Only printed characters and
// ESC[nC steps count as columns; colour sequences take none.
const uint8_t kBytes01[] = "\033[A\033[27C\304\304\304\304\304\304\304\304\304\304\304\304\304\277";
// Fills 17 columns and ends with ESC[A, so the line end lands on the start of the same row and
// kBytes03 skips 17. The opening spaces overwrite three cells, whereas ESC[3C would leave them as
// they were.
const uint8_t kBytes02[] = "   \033[36m\263    \033[0m\304 \033[1;30mV\033[0;36meL\033[1mKo\033[0;36mRi\033[A";
const uint8_t kBytes03[] = "\033[17C\033[1;30mN Pr\033[0;36mod\033[1muct\033[0;36mio\033[1;30mns '93 \033[A";
// The skip is the total of the pieces before. From 35, six characters, a step of 12 and ten more
// characters reach 63, the skip in kBytes05; a character added here must be added there too.
const uint8_t kBytes04[] = "\033[35C\033[0m\304    \033[1;30m\263\033[12C\334\333\337\333\334 \033[41m\262\033[40m\334  \033[41m\033[40m\033[A";
// The background must go back to black before the piece ends: a line end does not reset colours,
// and the three spaces that open kBytes06 would come out red.
const uint8_t kBytes05[] = "\033[63C\033[41m\262\033[40m";
const uint8_t kBytes06[] = "   \033[36m\263\033[36C\033[0;36m\263\033[12C\033[1;30;41m\260\033[3C\261\033[1C\261\033[40m\033[A";
const uint8_t kBytes07[] = "\033[60C\033[40m\337\033[41m\261\033[0;31m\334\033[1;30;41m\261\033[40m";
const uint8_t kBytes08[] = "   \033[0;36m\263\033[11C\033[1;34mCo\033[0;34mdi\033[1;30mng\033[0m: \033[1;36mB\033[A";
const uint8_t kBytes09[] = "\033[24Cr\033[0;36max\033[1;30moN\033[11C\033[0;36m\263\033[12C\033[31m\337\333\334\333\337 \033[A";
const uint8_t kBytes10[] = "\033[59C\033[1;30;41m\260\033[2C\033[0;31m\337\033[1;30;41m\260\033[40m";
const uint8_t kBytes11[] = "   \033[0;36m\263\033[36C\033[1m\263";
// ESC[30m changes only the text colour and relies on the bold that kBytes11 leaves on. Bold black
// shows as dark grey; without the bold, this border character would be black on black.
const uint8_t kBytes12[] = "   \033[30m\263   \033[34mV\033[0;34mG\033[1;30mA\033[0m: \033[1;36mTa\033[0;36mv\033[A";
const uint8_t kBytes13[] = "\033[15Ci\033[1;30mk\033[5C\033[34mA\033[0;34mNS\033[1;30mi\033[0m: \033[1;36mDus\033[A";
const uint8_t kBytes14[] = "\033[31C\033[0;36mkWh\033[1;30mirl   \033[36m\263\033[9C\033[0;31m\337\337\333\337\337 \333   \333 \033[A";
const uint8_t kBytes15[] = "\033[62C\333\337\337\337\337";
// Uses the full 60 bytes, so the last two characters of the border move to kBytes17. Bold stays on
// at the end, and kBytes17 needs it, because its ESC[30;41m sets both colours but not the
// intensity.
const uint8_t kBytes16[] = "   \033[1;30m\300\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\033[0;36m\304\304\304\033[1m\304\304\033[A";
const uint8_t kBytes17[] = "\033[39C\304\331\033[11C\033[30;41m\261\033[3C\261\033[0;31m\337\337\337\033[1;30;41m\261\033[1C\261\033[40m\033[A";
const uint8_t kBytes18[] = "\033[63C\033[0;31m\337\337";
// Red is set just before the cursor goes up: kBytes20 and kBytes21 have no colour sequence and
// draw in what is left here.
const uint8_t kBytes19[] = "\033[42C\333\334\033[8C\033[1;30;41m\262\033[3C\262\033[3C\262\033[1C\262\033[40m\334\334\334\334\033[6C\033[0;31m\033[A";
const uint8_t kBytes20[] = "\033[73C\334\333";
const uint8_t kBytes21[] = "\033[42C\336\333\333\333\334\334\334\033[19C\334\334\334\333\333\333\335";
// Written twice in a row, and with no ESC[A it fills two rows. Ending in plain red, the colour it
// also starts in, makes the second copy match the first; ending in bold would brighten the second
// row.
const uint8_t kBytes22[] = "\033[43C\333\333\333\333\333\333\333\333\333\333\333\333\333\333\333\333\033[1m\333\033[0;31m\333\333\333\333\333\333\333\333\333\333\333\333\333\333";
// In code page 437, \337 is the upper half block, so the text colour fills the top of the cell and
// the background the bottom: bright green over green. After ESC[40m, \334, the lower half block,
// gives black over bright green.
const uint8_t kBytes23[] = "\033[1;32;42m\337\337\337\337\337\033[40m\334\334\334\334\334\033[33C\033[0;31m\336\333\333\333\333\337\033[6C\337\333\333\333\033[1m\333\033[A";
const uint8_t kBytes24[] = "\033[60C\033[0;31m\333\337\033[6C\337\333\333\333\333\335";
// Draws nothing and returns to its own row, so only kBytes26 moves the cursor down for good. The
// pair passes one row without erasing it; removing kBytes26 would pull everything below up by one
// row. The pairs up to kBytes34 pass five rows this way.
const uint8_t kBytes25[] = "\033[1C\033[A";
const uint8_t kBytes26[] = "\033[1C";
const uint8_t kBytes27[] = "\033[1C\033[A";
const uint8_t kBytes28[] = "\033[1C";
const uint8_t kBytes29[] = "\033[1C\033[A";
const uint8_t kBytes30[] = "\033[1C";
const uint8_t kBytes31[] = "\033[1C\033[A";
const uint8_t kBytes32[] = "\033[1C";
const uint8_t kBytes33[] = "\033[1C\033[A";
const uint8_t kBytes34[] = "\033[1C";
// Sets only the text colour; bold has been off since kBytes24, so this green is the dark one. The
// 23 characters drawn here are the skip in kBytes36.
const uint8_t kBytes35[] = "\033[32m\333\333\333\333\333\333\333\333\333\033[1;42m\334\334\334\337\337\337\033[0;32m\333\333\333\333\333\333\333\033[1;42m\334\033[40m\033[A";
const uint8_t kBytes36[] = "\033[23C\033[0;32m\333\033[1;42m\334\334\033[40m\337\033[42m\334\033[0;32m\333\033[1m\333  \335\033[5C\033[A";
// The skip of 38 is the 33 columns kBytes36 has reached plus its closing step of 5. This row ends
// in column 79; on an 80-column screen a character in column 80 could wrap and put the following
// rows one too low.
const uint8_t kBytes37[] = "\033[38C\033[0;31m\336\333\333\334\334 \337\337\333\334\033[21C\334\333\337\337 \334\334\333\333\335";
// Here three pieces share one row, as the first two both go back up; kBytes41 to kBytes43 do the
// same.
const uint8_t kBytes38[] = "\033[1C\033[A";
const uint8_t kBytes39[] = "\033[1C\033[A";
const uint8_t kBytes40[] = "\033[1C";
const uint8_t kBytes41[] = "\033[1C\033[A";
const uint8_t kBytes42[] = "\033[1C\033[A";
const uint8_t kBytes43[] = "\033[1C";
const uint8_t kBytes44[] = "\033[1C\033[A";
const uint8_t kBytes45[] = "\033[1C";
const uint8_t kBytes46[] = "\033[1C\033[A";
const uint8_t kBytes47[] = "\033[1C";
const uint8_t kBytes48[] = "\033[1C\033[A";
const uint8_t kBytes49[] = "\033[1C";
const uint8_t kBytes50[] = "\033[1C\033[A";
const uint8_t kBytes51[] = "\033[1C";
const uint8_t kBytes52[] = "\033[1C\033[A";
const uint8_t kBytes53[] = "\033[1C";
const uint8_t kBytes54[] = "\033[1C\033[A";
const uint8_t kBytes55[] = "\033[1C";
const uint8_t kBytes56[] = "\033[1C\033[A";
const uint8_t kBytes57[] = "\033[1C";
const uint8_t kBytes58[] = "\033[1C\033[A";
const uint8_t kBytes59[] = "\033[1C";
const uint8_t kBytes60[] = "\033[1C\033[A";
const uint8_t kBytes61[] = "\033[1C";
const uint8_t kBytes62[] = "\033[1C\033[A";
const uint8_t kBytes63[] = "\033[1C";
// With no ESC[A, each piece from here to kBytes68 passes a row of its own, five in all.
const uint8_t kBytes64[] = "\033[1C";
const uint8_t kBytes65[] = "\033[1C";
const uint8_t kBytes66[] = "\033[1C";
const uint8_t kBytes67[] = "\033[1C";
const uint8_t kBytes68[] = "\033[1C";
const uint8_t kBytes69[] = "\033[14C\033[33m\262\033[9C\336\335\033[15C\033[31m\333\333\333\333\333\333\333\333\333\334\333\333\333\333\335\033[14C\334\333\333\333\333\337";
const uint8_t kBytes70[] = "\033[1C";
const uint8_t kBytes71[] = "\033[1C\033[A";
const uint8_t kBytes72[] = "\033[1C";
const uint8_t kBytes73[] = "\033[1C\033[A";
const uint8_t kBytes74[] = "\033[1C";
const uint8_t kBytes75[] = "\033[1C\033[A";
const uint8_t kBytes76[] = "\033[1C";
const uint8_t kBytes77[] = "\033[1C\033[A";
const uint8_t kBytes78[] = "\033[1C";
const uint8_t kBytes79[] = "\033[1C\033[A";
const uint8_t kBytes80[] = "\033[1C";
const uint8_t kBytes81[] = "\033[1C\033[A";
const uint8_t kBytes82[] = "\033[1C";
const uint8_t kBytes83[] = "\033[1C\033[A";
const uint8_t kBytes84[] = "\033[1C";
const uint8_t kBytes85[] = "\033[1C\033[A";
const uint8_t kBytes86[] = "\033[1C";
const uint8_t kBytes87[] = "\033[1C";
const uint8_t kBytes88[] = "\033[1C";
// The closing reset returns the console to its default colours, so text written after the credits
// does not come out in this one.
const uint8_t kBytes89[] = "\033[23C\033[33m\260\033[0m";

// Entry n holds kBytes n. The - 1 leaves out the literal's terminating zero, which would otherwise
// be sent to the console. The length must fit in 8 bits: a literal with more than 255 bytes fails
// to compile as a narrowing conversion.
const CreditsPiece kPieces[] = {
    {kBytes00, sizeof kBytes00 - 1},
    {kBytes01, sizeof kBytes01 - 1},
    {kBytes02, sizeof kBytes02 - 1},
    {kBytes03, sizeof kBytes03 - 1},
    {kBytes04, sizeof kBytes04 - 1},
    {kBytes05, sizeof kBytes05 - 1},
    {kBytes06, sizeof kBytes06 - 1},
    {kBytes07, sizeof kBytes07 - 1},
    {kBytes08, sizeof kBytes08 - 1},
    {kBytes09, sizeof kBytes09 - 1},
    {kBytes10, sizeof kBytes10 - 1},
    {kBytes11, sizeof kBytes11 - 1},
    {kBytes12, sizeof kBytes12 - 1},
    {kBytes13, sizeof kBytes13 - 1},
    {kBytes14, sizeof kBytes14 - 1},
    {kBytes15, sizeof kBytes15 - 1},
    {kBytes16, sizeof kBytes16 - 1},
    {kBytes17, sizeof kBytes17 - 1},
    {kBytes18, sizeof kBytes18 - 1},
    {kBytes19, sizeof kBytes19 - 1},
    {kBytes20, sizeof kBytes20 - 1},
    {kBytes21, sizeof kBytes21 - 1},
    {kBytes22, sizeof kBytes22 - 1},
    {kBytes23, sizeof kBytes23 - 1},
    {kBytes24, sizeof kBytes24 - 1},
    {kBytes25, sizeof kBytes25 - 1},
    {kBytes26, sizeof kBytes26 - 1},
    {kBytes27, sizeof kBytes27 - 1},
    {kBytes28, sizeof kBytes28 - 1},
    {kBytes29, sizeof kBytes29 - 1},
    {kBytes30, sizeof kBytes30 - 1},
    {kBytes31, sizeof kBytes31 - 1},
    {kBytes32, sizeof kBytes32 - 1},
    {kBytes33, sizeof kBytes33 - 1},
    {kBytes34, sizeof kBytes34 - 1},
    {kBytes35, sizeof kBytes35 - 1},
    {kBytes36, sizeof kBytes36 - 1},
    {kBytes37, sizeof kBytes37 - 1},
    {kBytes38, sizeof kBytes38 - 1},
    {kBytes39, sizeof kBytes39 - 1},
    {kBytes40, sizeof kBytes40 - 1},
    {kBytes41, sizeof kBytes41 - 1},
    {kBytes42, sizeof kBytes42 - 1},
    {kBytes43, sizeof kBytes43 - 1},
    {kBytes44, sizeof kBytes44 - 1},
    {kBytes45, sizeof kBytes45 - 1},
    {kBytes46, sizeof kBytes46 - 1},
    {kBytes47, sizeof kBytes47 - 1},
    {kBytes48, sizeof kBytes48 - 1},
    {kBytes49, sizeof kBytes49 - 1},
    {kBytes50, sizeof kBytes50 - 1},
    {kBytes51, sizeof kBytes51 - 1},
    {kBytes52, sizeof kBytes52 - 1},
    {kBytes53, sizeof kBytes53 - 1},
    {kBytes54, sizeof kBytes54 - 1},
    {kBytes55, sizeof kBytes55 - 1},
    {kBytes56, sizeof kBytes56 - 1},
    {kBytes57, sizeof kBytes57 - 1},
    {kBytes58, sizeof kBytes58 - 1},
    {kBytes59, sizeof kBytes59 - 1},
    {kBytes60, sizeof kBytes60 - 1},
    {kBytes61, sizeof kBytes61 - 1},
    {kBytes62, sizeof kBytes62 - 1},
    {kBytes63, sizeof kBytes63 - 1},
    {kBytes64, sizeof kBytes64 - 1},
    {kBytes65, sizeof kBytes65 - 1},
    {kBytes66, sizeof kBytes66 - 1},
    {kBytes67, sizeof kBytes67 - 1},
    {kBytes68, sizeof kBytes68 - 1},
    {kBytes69, sizeof kBytes69 - 1},
    {kBytes70, sizeof kBytes70 - 1},
    {kBytes71, sizeof kBytes71 - 1},
    {kBytes72, sizeof kBytes72 - 1},
    {kBytes73, sizeof kBytes73 - 1},
    {kBytes74, sizeof kBytes74 - 1},
    {kBytes75, sizeof kBytes75 - 1},
    {kBytes76, sizeof kBytes76 - 1},
    {kBytes77, sizeof kBytes77 - 1},
    {kBytes78, sizeof kBytes78 - 1},
    {kBytes79, sizeof kBytes79 - 1},
    {kBytes80, sizeof kBytes80 - 1},
    {kBytes81, sizeof kBytes81 - 1},
    {kBytes82, sizeof kBytes82 - 1},
    {kBytes83, sizeof kBytes83 - 1},
    {kBytes84, sizeof kBytes84 - 1},
    {kBytes85, sizeof kBytes85 - 1},
    {kBytes86, sizeof kBytes86 - 1},
    {kBytes87, sizeof kBytes87 - 1},
    {kBytes88, sizeof kBytes88 - 1},
    {kBytes89, sizeof kBytes89 - 1},
};

}  // namespace

// Repeats entry 22, so from index 24 on, an index here is one more than in kPieces:
// creditsPieces[24] is kPieces[23]. A missing entry would compile as a null pointer at the end,
// which WriteCreditsScreen would dereference. The extern declaration in the header gives this
// const array external linkage.
const CreditsPiece* const creditsPieces[kCreditsLineCount] = {
    &kPieces[0],
    &kPieces[1],
    &kPieces[2],
    &kPieces[3],
    &kPieces[4],
    &kPieces[5],
    &kPieces[6],
    &kPieces[7],
    &kPieces[8],
    &kPieces[9],
    &kPieces[10],
    &kPieces[11],
    &kPieces[12],
    &kPieces[13],
    &kPieces[14],
    &kPieces[15],
    &kPieces[16],
    &kPieces[17],
    &kPieces[18],
    &kPieces[19],
    &kPieces[20],
    &kPieces[21],
    &kPieces[22],
    &kPieces[22],
    &kPieces[23],
    &kPieces[24],
    &kPieces[25],
    &kPieces[26],
    &kPieces[27],
    &kPieces[28],
    &kPieces[29],
    &kPieces[30],
    &kPieces[31],
    &kPieces[32],
    &kPieces[33],
    &kPieces[34],
    &kPieces[35],
    &kPieces[36],
    &kPieces[37],
    &kPieces[38],
    &kPieces[39],
    &kPieces[40],
    &kPieces[41],
    &kPieces[42],
    &kPieces[43],
    &kPieces[44],
    &kPieces[45],
    &kPieces[46],
    &kPieces[47],
    &kPieces[48],
    &kPieces[49],
    &kPieces[50],
    &kPieces[51],
    &kPieces[52],
    &kPieces[53],
    &kPieces[54],
    &kPieces[55],
    &kPieces[56],
    &kPieces[57],
    &kPieces[58],
    &kPieces[59],
    &kPieces[60],
    &kPieces[61],
    &kPieces[62],
    &kPieces[63],
    &kPieces[64],
    &kPieces[65],
    &kPieces[66],
    &kPieces[67],
    &kPieces[68],
    &kPieces[69],
    &kPieces[70],
    &kPieces[71],
    &kPieces[72],
    &kPieces[73],
    &kPieces[74],
    &kPieces[75],
    &kPieces[76],
    &kPieces[77],
    &kPieces[78],
    &kPieces[79],
    &kPieces[80],
    &kPieces[81],
    &kPieces[82],
    &kPieces[83],
    &kPieces[84],
    &kPieces[85],
    &kPieces[86],
    &kPieces[87],
    &kPieces[88],
    &kPieces[89],
};
