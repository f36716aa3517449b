/*
 * Moves the trigger settings away from flagged positions. The bytes are first brought into range,
 * then a branch chosen by mode, augMode and the highest flagged position sets P, R and S, with
 * RuleEnd or RuleSecond placing the second stage in most cases. Whatever the branch, the result
 * has R at most 3 and S above R but at most 4.
 */
#include "device/trigger_fit.h"

#include <algorithm>

namespace voltrane {
namespace {

// Reads the mask from the left: 0x10 flags position 0 and 0x01 flags position 4.
class Positions {
 public:
  explicit Positions(std::uint8_t mask) : m_mask(mask) {}
  bool Unusable() const { return (m_mask & 0x20) != 0; }
  bool Flagged(int k) const {
    return k >= 0 && k <= 4 && !Unusable() && ((m_mask >> (4 - k)) & 1) != 0;
  }
  // The highest flagged position, or -1.
  int Highest() const {
    for (int k = 4; k >= 0; --k) {
      if (Flagged(k)) return k;
    }
    return -1;
  }
  int Count() const {
    int n = 0;
    for (int k = 0; k <= 4; ++k) n += Flagged(k) ? 1 : 0;
    return n;
  }

 private:
  std::uint8_t m_mask;
};

// One-stage point P: the second stage follows it.
void RuleEnd(int& p, int& r, int& s) {
  if (p == 4) {
    r = 3;
    s = 4;
  } else {
    r = p;
    s = std::max(s, p + 1);
  }
}

// The stage after R: an unflagged position above R.
void RuleSecond(const Positions& pos, int r, int& s) {
  // S stays if it is above R and unflagged; otherwise the lowest unflagged position above R is
  // taken. With R 1, S 2 and position 2 flagged, S becomes 3.
  if (s > r && !pos.Flagged(s)) return;
  for (int k = r + 1; k <= 4; ++k) {
    if (!pos.Flagged(k)) {
      s = k;
      return;
    }
  }
  if (s <= r) s = r + 1;
}

}  // namespace

void FitTriggerBytes(std::uint8_t mask, int mode, TriggerBytes& bytes) {
  const Positions pos(mask);
  int p = bytes.sensitivity, a = bytes.augMode, r = bytes.sensitivity1, s = bytes.sensitivity2;
  if (p > 4) p = 1;
  if (r > 3) r = 1;
  if (s > 4) s = 3;
  // AugMode is a switch; any other byte is repaired to off.
  if (a > 1) a = 0;
  const int f = pos.Highest();

  if (mode == 1) {
    a = 0;
    if (f < 0) {
      p = 1;
    } else if (!pos.Flagged(4)) {
      // With only position 1 flagged, P becomes 3, and RuleEnd then gives R 3 and S 4.
      p = std::min(f + 2, 4);
    }
    RuleEnd(p, r, s);
  } else if (a == 0) {
    if (f >= 0 && f >= p) {
      if (!pos.Flagged(4)) p = std::min(f + 2, 4);
      RuleEnd(p, r, s);
    } else {
      // R stops at 3 to leave a position for S.
      r = std::min(p, 3);
      RuleSecond(pos, r, s);
    }
  } else {
    if (f < 0 || f < r) {
      p = r;
      RuleSecond(pos, r, s);
    } else if (f <= 2) {
      r = std::min(f + 2, 3);
      if (r == 3) {
        p = 3;
        s = 4;
      } else {
        p = r;
        RuleSecond(pos, r, s);
      }
    } else if (r == 3) {
      p = 3;
      s = 4;
    } else if (p == 4) {
      r = 3;
      s = 4;
    } else {
      r = p;
      s = std::max(s, p + 1);
    }
    if (!pos.Unusable() && (pos.Flagged(r) || pos.Flagged(s) || pos.Count() > 2)) a = 0;
  }
  bytes.sensitivity = static_cast<std::uint8_t>(p);
  bytes.augMode = static_cast<std::uint8_t>(a);
  bytes.sensitivity1 = static_cast<std::uint8_t>(r);
  bytes.sensitivity2 = static_cast<std::uint8_t>(s);
}

}  // namespace voltrane
