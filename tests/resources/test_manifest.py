"""The program's own manifest: every picture the windows load is made, at its size and states,
and the states of a control can be told apart at a glance."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageStat

sys.path.insert(0, os.path.dirname(os.environ["VOLTRANE_PICGEN"]))
import picgen  # noqa: E402

MANIFEST = os.environ["VOLTRANE_MANIFEST"]
FONTS = ["--font-regular", os.environ["VOLTRANE_FONT_REGULAR"],
         "--font-bold", os.environ["VOLTRANE_FONT_BOLD"]]
PUSH = ["n", "ro", "c", "off"]
TOGGLE = ["n", "ro", "a", "roa", "c", "off", "offa"]

# The pictures the windows load: folder, kind, then name:WIDTHxHEIGHT. Kind "-" is a single
# picture name.png, P a push button's set (name_n, _ro, _c, _off), T a toggle's set (all
# seven states), or a list of states.
WANTED = """
main - GUI_MAIN_SCREEN:1200x728 dev_none:218x30 dev_recon:218x30 dev_zirel_v2:218x30
main - dev_zirel_v3:218x30 dev_kvr:218x30 dev_unkn:218x30 usb_off:75x30 usb_search:75x30
main - usb_on:75x30
main P GUI_TOP_close:47x19 GUI_TOP_minimize:27x19 btn_opt:28x28 btn_info:28x28 btn_acc:28x28
main P firm_none:208x30 firm_basic:208x30 firm_adv:208x30 firm_exp:208x30
main T MENU_STATUS:135x30 MENU_SETTINGS:149x30 MENU_SENSORS:148x30 MENU_STATISTICS:162x30
main T MENU_DTC:109x30
p_status - s1_bg:1200x554 sch_vlt_on:192x130 vlt_bar_off_v2:320x16 vlt_bar_n:320x16
p_status - s1_usb_progbar_off_v2:320x16 s1_usb_progbar_n:320x16 s1_dev_progbar_off_v2:320x16
p_status - s1_dev_progbar_n:320x16 vlt_bar_a:320x16 s1_usb_progbar_full:320x16
p_status - s1_dev_progbar_full:320x16 sch_usb_on:192x130 sch_usb_off:192x130 s1_padrix_on:32x33
p_status - s1_padrix_off:32x33 s1_dev_link_on:32x33 s1_dev_link_off:32x33 sch_lnk1_on:56x29
p_status - sch_lnk1_off:56x29 sch_lnk2_on:56x29 sch_lnk2_off:56x29 sch_vant2_off:280x154
p_status - sch_vant2_on:280x154 sch_dev_v2_n:280x154 sch_dev_v3_n:280x154 sch_krv_n:280x154
p_status n s1_vlt_section:353x22
p_status P s1_vlt_btn_upd:152x30 s1_vlt_btn_dnl:152x30 install:152x30 s1_usb_btn_abort:152x30
p_status P s1_usb_btn_upd:152x30 s1_usb_btn_inst:152x30 s1_usb_btn_manupdt:194x30
p_status P s1_dev_btn_upd:152x30 s1_dev_btn_inst:152x30 s1_dev_btn_abort:152x30
p_status P s1_dev_btn_manupdt:194x30 button_left:20x12 button_right:20x12
p_status n,off s1_usb_section:353x22 s1_dev_section:353x22
p_settings - bg:1200x554 pasek_aab_off:557x44 pasek_aab_on:557x44
p_settings n,off pasek_fsm:557x63 pasek_pcm:557x44 pasek_pcb:557x44 pasek_bm:557x44
p_settings n,off pasek_b:557x44 pasek_rofs:557x44 pasek_rofc:557x44 pasek_sd:557x44
p_settings n,off pasek_bp:557x44 pasek_bc:557x44 pasek_lbw:558x44 pasek_30rl:558x44
p_settings n,off pasek_cd:558x44 pasek_e:558x44 pasek_gt:558x48
p_settings T s3_fsm_1:35x61 s3_fsm_1_v2:35x61 s3_fsm2_1:35x61 s3_fsm2_1_v2:35x61 s3_fsm_2:34x61
p_settings T s3_fsm_2_v2:34x61 s3_fsm_3:43x61 s3_fsm_3_v2:43x61 s3_fsm2_3:43x61
p_settings T s3_fsm2_3_v2:43x61 s3_fsm_4:43x61 s3_fsm_4_v2:43x61 s3_fsm2_4:43x61
p_settings T s3_fsm2_4_v2:43x61 s3_fsm_5:53x61 s3_fsm_5_v2:53x61 s3_fsm2_5:53x61
p_settings T s3_fsm2_5_v2:53x61 s3_fsm_6:43x61 s3_fsm_6_v2:43x61 s3_fsm2_6:43x61
p_settings T s3_fsm2_6_v2:43x61 s3_pcm_1:26x32 s3_pcm_2:45x32 s3_pcm_v2_2:45x32 s3_pcm_3:35x32
p_settings T s3_pcb_1:30x32 s3_pcb_v2_1:30x32 s3_pcb_2:25x32 s3_pcb_3:32x32 s3_pcb_v2_3:32x32
p_settings T s3_bm_1:33x32 s3_bm_1_v2:33x32 s3_bm_2:55x32 s3_bm_2_v2:55x32 s3_b_1:17x32
p_settings T s3_b_1_v2:17x32 s3_b_2:17x32 s3_b_2_v2:17x32 s3_b_3:17x32 s3_b_3_v2:17x32
p_settings T s3_b_4:17x32 s3_b_4_v2:17x32 s3_b_5:17x32 s3_b_5_v2:17x32 s3_b_6:17x32
p_settings T s3_b_6_v2:17x32 s3_rofs_1:26x32 s3_rofs_1_v2:26x32 s3_rofs_2:19x32 s3_rofc_1:28x32
p_settings T s3_rofc_2:28x32 s3_rofc_3:28x32 s3_rofc_4:28x32 s3_rofc_5:28x32 s3_rofc_6:35x32
p_settings T s3_sd_1:26x32 s3_sd_2:30x32 s3_sd_3:17x32 s3_sd_4:17x32 s3_sd_5:17x32
p_settings T s3_sd_vib:23x32 s3_bp_1:26x32 s3_bp_2:30x32 s3_bp_3:28x32 s3_bc_1:35x32
p_settings T s3_bc_2:17x32 s3_bc_3:17x32 s3_bc_4:17x32 s3_lbw_1:25x32 s3_lbw_2:30x32
p_settings T s3_lbw_v2_2:30x32 s3_lbw_3:30x32 s3_lbw_v2_3:30x32 s3_30rl_1:25x32
p_settings T s3_30rl_1_v2:25x32 s3_30rl_2:19x32 s3_cd_1:25x32 s3_cd_1_v2:25x32 s3_cd_2:19x32
p_settings T s3_cd_2_v2:19x32 s3_e_1:25x32 s3_e_1_v2:25x32 s3_e_2:36x32 s3_e_3:35x32
p_settings T s3_e_3_v2:35x32 aab_1:35x32 aab_2:21x32 aab_3:30x32 aab_4:30x32 aab_5:30x32
p_settings T aab_6:30x32 aab_7:38x32 s3_gt_1:68x41 s3_gt_2:53x46 s3_gt_3:43x46 s3_gt_4:28x41
p_settings T s3_gt_5:62x41 s3_gt_5_v2:62x41 s3_btn_autosave:104x17
p_settings P s3_btn_save:103x28 s3_btn_read:104x28 s3_btn_resdef:202x28 s3_btn_factory:181x28
p_settings P btn_rl:181x28
p_sensors - bg:1200x554 bg_v2:1200x504 bg_v3:1200x504 pasek_gt_28x56_clean:486x44
p_sensors - fs_213x113_error:34x32 fs_343x113_error:33x32 fs_471x113_error:35x32 led1:42x42
p_sensors - led2:42x42 led3:42x42 led4:42x42 led5:42x42 pasek_ts_28x206_clean:486x44
p_sensors - panel_760x315_off:370x200 panel_760x315_step1:370x200 panel_760x315_step2:370x200
p_sensors - panel_760x315_step3:370x200 panel_760x315_finish:370x200
p_sensors - panel_760x315_finish_cancelled:370x200 position_indicator_on:1x5
p_sensors - position_indicator_off:1x5 sel_sens_name_on:147x15 sel_sens_name_off:147x15
p_sensors - trig_sens_name_on:134x15 trig_sens_name_off:134x15 LED-gear:25x25
p_sensors - bg_pendulum:126x130 element_white2:120x180 element_white:120x180
p_sensors - LED-trig-right:32x32 trig_sens_bar_off:301x20 trig_sens_bar_n:301x20
p_sensors - trig_sens_bar_on:301x20 bg_trig:407x41 pasek_sel:405x44 LED-sel-bg:26x24
p_sensors - LED-sel:26x24 trig_snstv_active:535x82 trig_snstv_off:535x82 trig_mode_active:535x82
p_sensors - trig_mode_off:535x82 man_calib_active:535x82 man_calib_off:535x82
p_sensors - sel_mode_active:535x82 pasek_slider_on:329x44 pasek_slider_off:329x44
p_sensors - indicator_n:13x27 indicator_off:13x27
p_sensors T V2:44x18 V3:44x18 ts_204x283:53x32 ts_204x283_v2:53x32 ts_286x283:17x32
p_sensors T ts_286x283_v2:17x32 ts_351x283:17x32 ts_351x283_v2:17x32 ts_384x283:17x32
p_sensors T ts_384x283_v2:17x32 ts_463x283:51x32 ts_463x283_v2:51x32 ts1_204x397:53x32
p_sensors T ts1_204x397_v2:53x32 ts1_286x397:17x32 ts1_286x397_v2:17x32 ts1_351x397:17x32
p_sensors T ts1_351x397_v2:17x32 ts1_415x397:17x32 ts1_415x397_v2:17x32 ts2_286x454:17x32
p_sensors T ts2_286x454_v2:17x32 ts2_351x454:17x32 ts2_351x454_v2:17x32 ts2_415x454:17x32
p_sensors T ts2_415x454_v2:17x32 ts2_463x454:51x32 ts2_463x454_v2:51x32 trig_mode_v2_opt1:54x31
p_sensors T trig_mode_v2_opt2:53x31 trig_mode_opt1:54x31 trig_mode_opt2:55x31
p_sensors T trig_mode_opt1_v2:54x31 trig_mode_opt2_v2:55x31 sel_mode_opt1:55x31
p_sensors T sel_mode_opt2:62x31 sel_mode_opt3:65x31
p_sensors n,a led_537x142:30x30 gt_216x62:27x32 gt_479x62:20x32 led_802x138:20x30
p_sensors n,a led_822x138:20x30 fs_213x113:34x32 fs_343x113:33x32 fs_471x113:35x32
p_sensors n,a t_221x163:17x32 t_286x163:17x32 t_351x163:17x32 t_415x163:17x32 t_480x163:17x32
p_sensors n,a ts_v1_346x213:29x32 ts_v2_292x213:40x32 ts_v2_384x213:42x32
p_sensors n,off pasek_ts_28x276:486x44 pasek_am_28x333:486x44 pasek_ts1_28x390:486x44
p_sensors n,off pasek_ts2_28x447:486x44
p_sensors P button_138x506:278x28 button_start_593x492:104x28 button_next_1044x492:104x28
p_sensors P button_cancel_759x492:104x28 button_save_1044x492:104x28 arrow_left:13x21
p_sensors P arrow_right:13x21 btn_trig_cali_w:218x28 btn_load_opt_w:218x28 btn_sel_cali_w:218x28
p_statistics - bg:1200x554 bg_off:1200x554 rectangle_off:101x28 rectangle_on:101x28
p_statistics T rof_min:39x21 rof_avg:41x21 rof_max:45x21 sd_min:43x21 sd_avg:41x21 sd_max:44x21
p_statistics T temp_min:39x21 temp_atm:42x21 temp_max:45x21 cur_avg:92x21 cur_avg_semi:90x21
p_statistics T cur_max:95x21 vol_min:39x21 vol_atm:42x21 vol_max:45x21 cou_bb1:38x21
p_statistics T cou_bb2:41x21 cou_tot:59x21
p_statistics P btn_res1:96x28 btn_res2:96x28 btn_res3:96x28 btn_res4:96x28 btn_res5:96x28
p_statistics P btn_res6:96x28 btn_res_all:96x28
p_dtc - bg:1200x554 err_n:83x38 err_a:83x38
p_dtc P btn_resetdtc_v2:113x45 button_up_615x97:555x10 button_down_615x477:555x10
p_dtc P button_sr_1034x507:146x33 button_stf_879x507:146x33
p_dtc T checkbox:15x15
d_error - error_box_clean:341x163
d_error P abort:117x30 x:47x23
d_yesno - yesno_box_clean:341x163
d_yesno P y:117x30 n:117x30 x:47x23
d_sel_warn - bg:340x238
d_sel_warn T checkbox:15x15
d_sel_warn P btn_cancel:152x30 btn_ok:152x30 x:47x23
f_calib_trig - cali_wind_bg:615x397 trig_cali_title:556x24 trig_cali_step1_notext:555x257
f_calib_trig - trig_cali_step2_notext:555x257 trig_cali_fail1_notext:555x257
f_calib_trig - trig_cali_fail2_notext:555x257
f_calib_trig P btn_close:47x19 btn_next:152x30 btn_retry:152x30 btn_save:152x30
f_calib_trig P btn_ignore:152x30 btn_cancel:152x30
f_calib_sel - cali_wind_bg:615x397 sel_cali_title:556x24 sel_cali_choice_notext:555x257
f_calib_sel - sel_cali_ak_step1_notext:555x257 sel_cali_ak_step2_notext:555x257
f_calib_sel - sel_cali_ak_step3_notext:555x257 sel_cali_g36_step1_notext:555x257
f_calib_sel - sel_cali_g36_step2_notext:555x257 sel_cali_g36_step3_notext:555x257
f_calib_sel - sel_cali_fail_notext:555x257
f_calib_sel P btn_close:47x19 btn_next:152x30 btn_retry:152x30 btn_save:152x30 btn_ak:152x30
f_calib_sel P btn_g36:152x30 btn_cancel:152x30
f_update - bg_clean:1000x558 zirel_v2_dlc:959x430
f_update P btn_close:47x19 btn_ok:152x30 btn_upgrade:152x30
f_options - bg_clean:1000x528 linia:880x1
f_options P btn_close:47x19 btn_save:152x30
f_options T circle:15x15
f_about - info_box_clean:340x325 vant_icon4:64x64
f_about P inxo_box_x:47x23 info_box_ok:152x30 www:132x16
f_acc - acc_bg:847x528 linia:880x1
f_acc P acc_save:152x30 btn_exit:152x30 rankings_link:150x17 vant_pp:138x19 flag_left:16x16
f_acc P flag_right:16x16
d_license - bg:615x548 bg_lic:555x343
d_license P btn_exit:152x30 btn_ok:152x30 btn_up:555x20 btn_down:555x20
d_license T checkbox:15x15
d_priv - bg:615x548 bg_lic:555x343
d_priv P btn_exit:152x30 btn_ok:152x30 btn_up:555x20 btn_down:555x20
d_priv T checkbox:15x15
"""

# The trouble-code lamps: code stem, the button's place on the page (frame + 2), lit and unlit.
DTC_ROWS = [(62, ["uvp1", "uvp2", "ocp1", "ocp2", "otp", "md"]),
            (111, ["e1", "e2", "e3", "e4", "e5", "e6"]),
            (160, ["e7", "e8", "e9", "e10", "e11", "e12"]),
            (209, ["e13", "e14", "e15", "nt1", "nt2", "nt3"]),
            (209, [None, None, None, "e16", "e17", "e18"])]
DTC_COLUMNS = [33, 127, 221, 315, 409, 503]


def wanted_pictures():
    """{relative path: (width, height)} of every picture in the tables above."""
    kinds = {"-": [None], "P": PUSH, "T": TOGGLE}
    pictures = {}
    for line in WANTED.strip().splitlines():
        folder, kind, *items = line.split()
        states = kinds.get(kind) or kind.split(",")
        for item in items:
            name, size = item.split(":")
            width, height = (int(v) for v in size.split("x"))
            for state in states:
                pictures[picgen.output_path(folder, name, state)] = (width, height)
    for y, stems in DTC_ROWS:
        for x, stem in zip(DTC_COLUMNS, stems):
            for look in ("on", "off") if stem else ():
                for state in PUSH:
                    pictures[f"p_dtc/{stem}_{x}x{y}_{look}_{state}.png"] = (79, 34)
    return pictures


def brightness(image):
    return sum(ImageStat.Stat(image.convert("RGBA").convert("RGB")).mean) / 3


class ProgramManifest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MANIFEST, encoding="utf-8") as f:
            cls.entries = picgen.parse_manifest(f.read())
        cls.folder = tempfile.mkdtemp(prefix="picgen-manifest-")
        cls.sheets = os.path.join(cls.folder, "sheets")
        result = subprocess.run([sys.executable, "-B", os.environ["VOLTRANE_PICGEN"],
                                 "--manifest", MANIFEST, "--out", cls.folder, *FONTS,
                                 "--sheets", cls.sheets], capture_output=True, text=True)
        assert result.returncode == 0, result.stderr
        cls.root = os.path.join(cls.folder, "en")

    def picture(self, relative):
        with Image.open(os.path.join(self.root, relative)) as image:
            image.load()
            return image

    def test_every_line_makes_its_files_at_their_size_and_nothing_else(self):
        expected = {}
        for folder, base, width, height, states, _label, _style, _family in self.entries:
            for state in states:
                expected[picgen.output_path(folder, base, state)] = (width, height)
        made = {os.path.relpath(os.path.join(d, n), self.root)
                for d, _dirs, names in os.walk(self.root) for n in names}
        self.assertEqual(made, set(expected))
        for relative, size in expected.items():
            with self.subTest(relative):
                self.assertEqual(self.picture(relative).size, size)

    def test_every_picture_the_windows_load_is_listed_with_its_size(self):
        listed = {}
        for folder, base, width, height, states, _label, _style, _family in self.entries:
            for state in states:
                listed[picgen.output_path(folder, base, state)] = (width, height)
        wanted = wanted_pictures()
        self.assertGreater(len(wanted), 1500)
        missing = sorted(set(wanted) - set(listed))
        self.assertEqual(missing, [], "pictures the windows load but the manifest lacks")
        for relative, size in wanted.items():
            with self.subTest(relative):
                self.assertEqual(listed[relative], size)
        # The program's icon and the main background stay as they were.
        for size in [16, 24, 32, 48, 256]:
            self.assertEqual(listed[f"icons/vant_icon_{size}.png"], (size, size))

    def test_states_of_every_button_can_be_told_apart(self):
        for folder, base, width, height, states, _label, style, _family in self.entries:
            if states not in (PUSH, TOGGLE):
                continue
            with self.subTest(f"{folder}/{base}"):
                look = {s: brightness(self.picture(picgen.output_path(folder, base, s)))
                        for s in states}
                self.assertGreater(look["ro"], look["n"], "mouse-over is lighter")
                self.assertLess(look["c"], look["ro"], "pressed is darker than mouse-over")
                self.assertLess(look["off"], look["n"], "inactive is greyed")
                self.assertEqual(len({self.picture(picgen.output_path(folder, base, s)).tobytes()
                                      for s in states}), len(states))
                if states == TOGGLE and not style.startswith(("glyph", "radio", "check")):
                    self.assertGreater(look["a"], look["n"], "chosen is lit")
                    self.assertGreater(look["roa"], look["off"])
                    self.assertGreater(look["offa"], look["off"], "chosen shows while inactive")
                    red, green, blue = ImageStat.Stat(self.picture(
                        picgen.output_path(folder, base, "a")).convert("RGB")).mean
                    self.assertGreater(min(red, green), blue + 60, "chosen is yellow")

    def test_lit_trouble_code_lamps_stand_out_from_unlit_ones(self):
        for y, stems in DTC_ROWS:
            for x, stem in zip(DTC_COLUMNS, stems):
                if not stem:
                    continue
                with self.subTest(stem):
                    lit = self.picture(f"p_dtc/{stem}_{x}x{y}_on_n.png").convert("RGB")
                    unlit = self.picture(f"p_dtc/{stem}_{x}x{y}_off_n.png").convert("RGB")
                    red_lit, green_lit, _ = ImageStat.Stat(lit).mean
                    red_unlit, green_unlit, _ = ImageStat.Stat(unlit).mean
                    self.assertGreater(red_lit - red_unlit, 80)
                    self.assertGreater(red_lit - green_lit, 60)
                    self.assertLess(abs(red_unlit - green_unlit), 10, "unlit lamps are grey")

    def test_two_look_pictures_differ_and_lit_is_brighter(self):
        pairs = []
        for folder, base, _w, _h, states, _label, _style, _family in self.entries:
            match = re.match(r"^(.*)_(on|active|full)$", base)
            if states == [None] and match:
                for off in ("off", "off_v2", "n"):
                    other = f"{folder}/{match.group(1)}_{off}.png"
                    if os.path.exists(os.path.join(self.root, other)):
                        pairs.append((f"{folder}/{base}.png", other))
                        break
            if states == ["n", "a"]:
                pairs.append((f"{folder}/{base}_a.png", f"{folder}/{base}_n.png"))
        self.assertGreater(len(pairs), 20)
        for lit, unlit in pairs:
            with self.subTest(lit):
                self.assertGreater(brightness(self.picture(lit)), brightness(self.picture(unlit)))

    def test_pictures_that_stand_on_a_surface_are_opaque(self):
        # Windows do not show their parent through them, so only glows, the pendulum's
        # element and slider thumbs keep a transparency of their own.
        see_through = {"p_sensors/LED-sel.png", "p_sensors/LED-trig-right.png",
                       "p_sensors/element_white.png", "p_sensors/element_white2.png",
                       "p_sensors/indicator_n.png", "p_sensors/indicator_off.png"}
        for folder, base, _w, _h, states, _label, _style, _family in self.entries:
            if folder == "icons":
                continue
            for state in states:
                relative = picgen.output_path(folder, base, state)
                image = self.picture(relative)
                opaque = image.mode == "RGB"
                with self.subTest(relative):
                    self.assertEqual(opaque, relative not in see_through)

    def test_button_captions_keep_their_margin(self):
        # 4 px from every edge; buttons under 20 px wide hold their words at the smallest
        # face only 3 px from their sides.
        fonts = picgen.skin.Fonts(os.environ["VOLTRANE_FONT_REGULAR"],
                                  os.environ["VOLTRANE_FONT_BOLD"])
        checked = 0
        for folder, base, width, height, states, label, style, _family in self.entries:
            if not label or not style.startswith(("push", "menu_tab", "dtc", "mark")):
                continue
            for state in {"n", "c"} & set(states):
                relative = picgen.output_path(folder, base, state)
                blank = picgen.painter_of(style)(width, height, state, "", fonts).convert("RGB")
                left, top, right, bottom = ImageChops.difference(
                    self.picture(relative).convert("RGB"), blank).getbbox()
                side = 4 if width >= 20 else 3
                with self.subTest(relative):
                    self.assertGreaterEqual(min(left, width - right), side)
                    self.assertGreaterEqual(min(top, height - bottom), 4)
                checked += 1
        self.assertGreater(checked, 400)

    def test_idle_and_active_progress_bars_differ_at_a_glance(self):
        bars = [("p_status/vlt_bar_off_v2", "p_status/vlt_bar_n"),
                ("p_status/s1_usb_progbar_off_v2", "p_status/s1_usb_progbar_n"),
                ("p_status/s1_dev_progbar_off_v2", "p_status/s1_dev_progbar_n"),
                ("p_sensors/trig_sens_bar_off", "p_sensors/trig_sens_bar_n")]
        for idle, active in bars:
            with self.subTest(active):
                idle, active = (self.picture(f"{name}.png").convert("RGB") for name in (idle, active))
                edge = (idle.width // 2, 0)
                red, green, blue = active.getpixel(edge)
                self.assertGreater(red - blue, 120, "the active outline is amber")
                red, green, blue = idle.getpixel(edge)
                self.assertLess(max(red, green, blue) - min(red, green, blue), 8, "idle is grey")
                self.assertGreater(brightness(active), brightness(idle) + 8)

    def test_pictures_over_the_windows_edges_carry_what_they_cover(self):
        main = self.picture("main/GUI_MAIN_SCREEN.png").convert("RGB")
        # The window buttons at the top right: the accent stripe runs on through them.
        for base, x in (("GUI_TOP_minimize", 1121), ("GUI_TOP_close", 1150)):
            for state in PUSH:
                button = self.picture(f"main/{base}_{state}.png").convert("RGB")
                with self.subTest(f"{base}_{state}"):
                    self.assertEqual(button.crop((0, 0, button.width, 3)).tobytes(),
                                     main.crop((x, 0, x + button.width, 3)).tobytes())
        # The dialogs' close button at (293, 1) stands on their title band.
        for folder, background in (("d_error", "error_box_clean"), ("d_yesno", "yesno_box_clean")):
            behind = self.picture(f"{folder}/{background}.png").convert("RGB")
            close = self.picture(f"{folder}/x_n.png").convert("RGB")
            with self.subTest(folder):
                for corner in ((0, 0), (46, 0), (0, 22), (46, 22)):
                    self.assertEqual(close.getpixel(corner),
                                     behind.getpixel((293 + corner[0], 1 + corner[1])))
        # The update window's offer picture at (30, 30) leaves its title's rule in sight.
        update = self.picture("f_update/bg_clean.png").convert("RGB")
        rule = [y for y in range(60) if update.getpixel((500, y)) == (255, 212, 0)]
        self.assertTrue(rule and max(rule) < 30, rule)
        # The calibration wizards show a title picture of their own at (29, 24): their
        # background draws no rule for it to cut.
        for folder in ("f_calib_trig", "f_calib_sel"):
            wizard = self.picture(f"{folder}/cali_wind_bg.png").convert("RGB")
            with self.subTest(folder):
                self.assertEqual([y for y in range(69) if wizard.getpixel((10, y)) == (255, 212, 0)],
                                 [])

    def test_one_review_sheet_per_folder(self):
        folders = {entry[0] for entry in self.entries}
        self.assertEqual(sorted(os.listdir(self.sheets)), sorted(f + ".png" for f in folders))
        with Image.open(os.path.join(self.sheets, "main.png")) as main:
            self.assertEqual(main.width, 1800)


if __name__ == "__main__":
    unittest.main()
