/*
 * Builds the fixed table behind the settings page's option rows and looks a row up by its setting.
 * Small makers turn place, pictures and click rule into button layouts, leaving null the picture
 * sets a button lacks; the builder gathers them into rows, left column first. The table is made on
 * the first request and then only read, so references and pointers into it stay good until static
 * objects are destroyed. Rows and buttons are filled by position, so a field inserted or moved in
 * the header must be matched here.
 */
#include "screens/settings/settings_catalogue.h"

namespace voltrane {

namespace {

using G = ClickGuard;
using L = MaskLook;
using R = OptionRow;

// A button with no other picture set.
OptionButtonLayout Plain(int k, int left, int top, int w, int h, const char* pictures, L look, bool clickable,
                       G guard) {
  // The four nulls are, in order, the unavailable set, the two variant sets and the life set; the
  // closing false is startsUnavailableLook. With no unavailable set to show, a button made here
  // must not be given the ByBit look.
  return {k, left, top, w, h, pictures, nullptr, nullptr, nullptr, nullptr, look, clickable, guard, false};
}

// A button that shows `unavailable` while its option is unavailable.
OptionButtonLayout Dual(int k, int left, int top, int w, int h, const char* pictures, const char* unavailable,
                      L look, bool clickable, G guard) {
  // Every ByBit button outside the FSM row comes from here, because that look needs a second set
  // to show when the option's bit is clear.
  return {k, left, top, w, h, pictures, unavailable, nullptr, nullptr, nullptr, look, clickable, guard, false};
}

// The FSM buttons share top 1, height 61 and the ByBit look, so callers give only left and width.
// Each picture family brings its own pair of available and unavailable sets.
OptionButtonLayout Fsm(int k, int left, int w, const char* own, const char* ownUnavailable, const char* variant,
                     const char* variantUnavailable, bool clickable, G guard) {
  return {k, left, 1, w, 61, own, ownUnavailable, variant, variantUnavailable, nullptr, L::ByBit, clickable, guard,
          false};
}

// Push order is the order callers see. In each row the buttons stand in option order, with option
// equal to index except for the vibration button.
std::vector<SettingsRowLayout> BuildRows() {
  std::vector<SettingsRowLayout> rows;
  // The values after the strip names read: starts active, start option 0, strip follows the mask,
  // ordinary pictures at mask 0. hasMask is left out and so stays true.
  rows.push_back({"FSM", D_Setting_FireSelectorMode, R::FireSelectorMode, 28, 28, 557, 63, "pasek_fsm_off",
                  "pasek_fsm_n", true, 0, true, true,
                  {Fsm(0, 204, 35, "s3_fsm_1", "s3_fsm_1_v2", "s3_fsm2_1", "s3_fsm2_1_v2", true, G::Lock),
                   // Option 1 has no picture of its own in the second family.
                   Fsm(1, 263, 34, "s3_fsm_2", "s3_fsm_2_v2", "s3_fsm_2", "s3_fsm_2_v2", false, G::None),
                   Fsm(2, 317, 43, "s3_fsm_3", "s3_fsm_3_v2", "s3_fsm2_3", "s3_fsm2_3_v2", true, G::Lock),
                   Fsm(3, 375, 43, "s3_fsm_4", "s3_fsm_4_v2", "s3_fsm2_4", "s3_fsm2_4_v2", true, G::BasicThenLock),
                   Fsm(4, 428, 53, "s3_fsm_5", "s3_fsm_5_v2", "s3_fsm2_5", "s3_fsm2_5_v2", true, G::BasicThenLock),
                   Fsm(5, 490, 43, "s3_fsm_6", "s3_fsm_6_v2", "s3_fsm2_6", "s3_fsm2_6_v2", true,
                       G::BasicThenLock)}});
  // Only the middle option can become unavailable; the outer two have the Active look and need no
  // second set.
  rows.push_back({"PCM", D_Setting_PrecockingMode, R::PrecockingMode, 28, 106, 557, 44, "pasek_pcm_off",
                  "pasek_pcm_n", true, 0, true, true,
                  {Plain(0, 209, 7, 26, 32, "s3_pcm_1", L::Active, true, G::Basic),
                   Dual(1, 345, 7, 45, 32, "s3_pcm_2", "s3_pcm_v2_2", L::ByBit, true, G::Basic),
                   Plain(2, 493, 7, 35, 32, "s3_pcm_3", L::Active, true, G::Basic)}});
  // The reverse of PCM: the outer options follow their mask bits and the middle one stays active.
  rows.push_back({"PCB", D_Setting_PrecockingBoost, R::PrecockingBoost, 28, 161, 557, 44, "pasek_pcb_off",
                  "pasek_pcb_n", true, 0, true, true,
                  {Dual(0, 207, 7, 30, 32, "s3_pcb_1", "s3_pcb_v2_1", L::ByBit, true, G::Basic),
                   Plain(1, 354, 7, 25, 32, "s3_pcb_2", L::Active, true, G::Basic),
                   Dual(2, 495, 7, 32, 32, "s3_pcb_3", "s3_pcb_v2_3", L::ByBit, true, G::Basic)}});
  rows.push_back({"BM", D_Setting_BurstMode, R::BurstMode, 28, 216, 557, 44, "pasek_bm_off", "pasek_bm_n", true, 0,
                  true, true,
                  {Dual(0, 206, 7, 33, 32, "s3_bm_1", "s3_bm_1_v2", L::ByBit, false, G::None),
                   Dual(1, 483, 7, 55, 32, "s3_bm_2", "s3_bm_2_v2", L::ByBit, true, G::Basic)}});
  {
    // The button list starts empty and is filled by the loop below, then the finished row is
    // copied into the table.
    SettingsRowLayout burst{"B", D_Setting_Burst, R::Burst, 28, 271, 557, 44, "pasek_b_off", "pasek_b_n", true, 1,
                          true, true, {}};
    static const char* const kOwn[] = {"s3_b_1", "s3_b_2", "s3_b_3", "s3_b_4", "s3_b_5", "s3_b_6"};
    static const char* const kOff[] = {"s3_b_1_v2", "s3_b_2_v2", "s3_b_3_v2", "s3_b_4_v2", "s3_b_5_v2", "s3_b_6_v2"};
    // Written out because the spacing is uneven: the steps are 58 pixels, but the last, from 445
    // to 502, is 57.
    const int lefts[] = {213, 271, 329, 387, 445, 502};
    // Option 1, also the start option, is the one button here that is not always clickable, so it
    // carries no guard; both conditions on k must change together.
    for (int k = 0; k < 6; ++k)
      burst.buttons.push_back(Dual(k, lefts[k], 7, 17, 32, kOwn[k], kOff[k], L::ByBit, k != 1, k != 1 ? G::Basic : G::None));
    rows.push_back(burst);
  }
  // The closing false means that a mask of 0 does not give the buttons their own sets back, unlike
  // in the rows above.
  rows.push_back({"ROFS", D_Setting_RofStabilization, R::RofStabilization, 28, 327, 557, 44, "pasek_rofs_off",
                  "pasek_rofs_n", true, 0, true, false,
                  {Dual(0, 209, 7, 26, 32, "s3_rofs_1", "s3_rofs_1_v2", L::ByBit, true, G::Basic),
                   Plain(1, 501, 7, 19, 32, "s3_rofs_2", L::Active, true, G::Basic)}});
  {
    SettingsRowLayout rofc{"ROFC", D_Setting_RofControl, R::RofControl, 28, 382, 557, 44, "pasek_rofc_off",
                         "pasek_rofc_n", true, 5, true, false, {}};
    static const char* const kOwn[] = {"s3_rofc_1", "s3_rofc_2", "s3_rofc_3", "s3_rofc_4", "s3_rofc_5", "s3_rofc_6"};
    const int lefts[] = {208, 266, 324, 382, 440, 494};
    // The last button is wider, 35 pixels against 28, and ends at 494 + 35 = 529 on the 557-pixel
    // strip.
    for (int k = 0; k < 6; ++k)
      rofc.buttons.push_back(Plain(k, lefts[k], 7, k == 5 ? 35 : 28, 32, kOwn[k], L::Active, true, G::Basic));
    rows.push_back(rofc);
  }
  // The sixth button stands for kVibrationOption, which is -1, not 5, so match buttons by their
  // option field and not by index.
  rows.push_back({"SD", D_Setting_SniperDelay, R::SniperDelay, 28, 437, 557, 44, "pasek_sd_off", "pasek_sd_n", true,
                  0, true, false,
                  {Plain(0, 209, 7, 26, 32, "s3_sd_1", L::Active, true, G::Basic),
                   Plain(1, 265, 7, 30, 32, "s3_sd_2", L::Active, true, G::Basic),
                   Plain(2, 329, 7, 17, 32, "s3_sd_3", L::Active, true, G::Basic),
                   Plain(3, 387, 7, 17, 32, "s3_sd_4", L::Active, true, G::Basic),
                   Plain(4, 444, 7, 17, 32, "s3_sd_5", L::Active, true, G::Basic),
                   Plain(kVibrationOption, 499, 7, 23, 32, "s3_sd_vib", L::Active, true, G::Basic)}});
  // BatteryProtection has no mask: its buttons are always available.
  rows.push_back({"BP", D_Setting_BatteryProtection, R::FireSelectorMode, 612, 27, 557, 44, "pasek_bp_off",
                  "pasek_bp_n", true, 0, false, false,
                  {Plain(0, 209, 7, 26, 32, "s3_bp_1", L::Untouched, false, G::None),
                   Plain(1, 352, 7, 30, 32, "s3_bp_2", L::Untouched, false, G::None),
                   Plain(2, 497, 7, 28, 32, "s3_bp_3", L::Untouched, false, G::None)}});
  // Must directly follow the BP push, since back() is whichever row came last. That row's maskRow
  // still names FireSelectorMode, so test hasMask before using it.
  rows.back().hasMask = false;
  rows.push_back({"BC", D_Setting_BatteryCell, R::BatteryCell, 612, 85, 557, 44, "pasek_bc_off", "pasek_bc_n", false,
                  0, true, false,
                  {Plain(0, 204, 7, 35, 32, "s3_bc_1", L::Active, false, G::None),
                   Plain(1, 309, 7, 17, 32, "s3_bc_2", L::Active, false, G::None),
                   Plain(2, 406, 7, 17, 32, "s3_bc_3", L::Active, false, G::None),
                   Plain(3, 502, 7, 17, 32, "s3_bc_4", L::Active, false, G::None)}});
  {
    SettingsRowLayout lbw{"LBW", D_Setting_LowBatWarning, R::LowBatWarning, 612, 143, 558, 44, "pasek_lbw_off",
                        "pasek_lbw_n", false, 0, true, false,
                        {Plain(0, 209, 7, 25, 32, "s3_lbw_1", L::Active, false, G::None),
                         Plain(1, 352, 7, 30, 32, "s3_lbw_2", L::Active, false, G::None),
                         Plain(2, 496, 7, 30, 32, "s3_lbw_3", L::Active, false, G::None)}};
    // Plain leaves the life set null, so it is added afterwards. Button 0 keeps null, and readers
    // must allow for that.
    lbw.buttons[1].lifePictures = "s3_lbw_v2_2";
    lbw.buttons[2].lifePictures = "s3_lbw_v2_3";
    rows.push_back(lbw);
  }
  rows.push_back({"30RL", D_Setting_30RoundsLimit, R::RoundsLimit30, 612, 201, 558, 44, "pasek_30rl_off",
                  "pasek_30rl_n", true, 1, true, false,
                  {Dual(0, 209, 7, 25, 32, "s3_30rl_1", "s3_30rl_1_v2", L::ByBit, false, G::None),
                   Plain(1, 501, 7, 19, 32, "s3_30rl_2", L::Active, false, G::None)}});
  // With stripFollowsMask false the buttons obey the mask even at 0: option 0's bit is then clear
  // and it shows s3_cd_1_v2, while option 1 stays active.
  rows.push_back({"CD", D_Setting_CycleDetection, R::CycleDetection, 612, 259, 558, 44, "pasek_cd_off", "pasek_cd_n",
                  true, 1, false, false,
                  {Dual(0, 209, 7, 25, 32, "s3_cd_1", "s3_cd_1_v2", L::ByBit, true, G::Lock),
                   Plain(1, 501, 7, 19, 32, "s3_cd_2", L::Active, false, G::None)}});
  rows.push_back({"E", D_Setting_Equalizer, R::Equalizer, 612, 317, 558, 44, "pasek_e_off", "pasek_e_n", true, 1, true,
                  true,
                  {Dual(0, 209, 7, 25, 32, "s3_e_1", "s3_e_1_v2", L::ByBit, true, G::Basic),
                   Plain(1, 350, 7, 36, 32, "s3_e_2", L::Active, true, G::Basic),
                   Dual(2, 493, 7, 35, 32, "s3_e_3", "s3_e_3_v2", L::ByBit, true, G::Basic)}});
  {
    SettingsRowLayout ab{"AB", D_Setting_ActiveBreak, R::ActiveBreak, 612, 375, 557, 44, "pasek_aab_off",
                       "pasek_aab_on", true, 6, true, false, {}};
    static const char* const kOwn[] = {"aab_1", "aab_2", "aab_3", "aab_4", "aab_5", "aab_6", "aab_7"};
    const int lefts[] = {204, 258, 302, 352, 401, 449, 492};
    // Runs parallel to lefts and kOwn; all three need one entry for each of the loop's seven
    // passes.
    const int widths[] = {35, 21, 30, 30, 30, 30, 38};
    for (int k = 0; k < 7; ++k)
      ab.buttons.push_back(Plain(k, lefts[k], 7, widths[k], 32, kOwn[k], L::Active, false, G::None));
    rows.push_back(ab);
  }
  {
    SettingsRowLayout gt{"GT", D_Setting_GearRatio, R::GearRatio, 612, 434, 558, 48, "pasek_gt_off", "pasek_gt_n", true,
                       0, false, false,
                       {Plain(0, 188, 1, 68, 41, "s3_gt_1", L::Untouched, false, G::None),
                        Plain(1, 267, 1, 53, 46, "s3_gt_2", L::Untouched, false, G::None),
                        Plain(2, 345, 1, 43, 46, "s3_gt_3", L::Untouched, false, G::None),
                        Plain(3, 425, 1, 28, 41, "s3_gt_4", L::Untouched, false, G::None),
                        Dual(4, 480, 1, 62, 41, "s3_gt_5", "s3_gt_5_v2", L::ByBit, false, G::None)}};
    // Dual always sets this flag to false, so it is changed here. Index 4 is the row's only ByBit
    // button, the one with an unavailable set to start with.
    gt.buttons[4].startsUnavailableLook = true;
    rows.push_back(gt);
  }
  return rows;
}

}  // namespace

const std::vector<SettingsRowLayout>& SettingsRows() {
  // The language runs this initialiser once, on the first call; later calls return the same
  // vector.
  static const std::vector<SettingsRowLayout> rows = BuildRows();
  return rows;
}

// The result points into the static table, so the caller must not delete it. A setting without a
// row, such as 20, gives null, which callers must check.
const SettingsRowLayout* RowOfSetting(int setting) {
  // No two rows share a setting, so the first match is the only one.
  for (const SettingsRowLayout& row : SettingsRows())
    if (row.setting == setting) return &row;
  return nullptr;
}

}  // namespace voltrane
