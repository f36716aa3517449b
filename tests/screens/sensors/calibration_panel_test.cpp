// The V2 calibration panel's step machine: the ordinary run, the worker's
// refusals and failures, and what NEXT and CANCEL may do while the unit
// has not answered.
#include <gtest/gtest.h>

#include "screens/sensors/calibration_panel.h"

using namespace voltrane::sensors;
using Source = CalibrationPanel::Source;

namespace {

CalibPanelAction Next(CalibrationPanel& p) { return p.Apply(kCalibPanelNext, Source::User); }
CalibPanelAction Cancel(CalibrationPanel& p) { return p.Apply(kCalibPanelCancel, Source::User); }
CalibPanelAction Answer(CalibrationPanel& p, std::uint16_t word) { return p.Apply(word, Source::Worker); }

}  // namespace

TEST(CalibrationPanel, OrdinaryRunRaisesEachStepOnceAndEndsFinished) {
  CalibrationPanel p;
  EXPECT_EQ(Answer(p, 0x42).view, 1);
  EXPECT_EQ(Next(p).request, CalibRequest::Safe);
  EXPECT_EQ(Answer(p, 0x44).view, 2);
  EXPECT_EQ(Next(p).request, CalibRequest::Auto);
  EXPECT_EQ(Answer(p, 0x48).view, 3);
  const CalibPanelAction save = Next(p);
  EXPECT_EQ(save.request, CalibRequest::Save);
  EXPECT_FALSE(save.view.has_value());
  EXPECT_EQ(Answer(p, 0x50).view, 4);
  EXPECT_EQ(p.Step(), 4);
}

TEST(CalibrationPanel, NextWhileTheUnitHasNotAnsweredIsIgnored) {
  CalibrationPanel p;
  Answer(p, 0x42);
  EXPECT_EQ(Next(p).request, CalibRequest::Safe);
  // Quick presses before the answer send neither the auto step nor the save.
  for (int i = 0; i < 3; ++i) {
    const CalibPanelAction action = Next(p);
    EXPECT_EQ(action.request, CalibRequest::None);
    EXPECT_FALSE(action.view.has_value());
  }
  EXPECT_EQ(Answer(p, 0x44).view, 2);
  EXPECT_EQ(Next(p).request, CalibRequest::Auto);
}

TEST(CalibrationPanel, CancelStopsTheRunBeforeTheSave) {
  CalibrationPanel p;
  Answer(p, 0x42);
  Next(p);                        // safe step sent
  EXPECT_EQ(Cancel(p).view, 5);   // way out while waiting
  EXPECT_FALSE(Answer(p, 0x44).view.has_value());  // the late answer does not revive the run
  EXPECT_EQ(p.Step(), 5);
  // NEXT is hidden in step 5; even a stray advance only redraws step 5.
  EXPECT_EQ(Next(p).request, CalibRequest::None);
  // A new start runs normally again.
  Cancel(p);
  EXPECT_EQ(Answer(p, 0x42).view, 1);
  EXPECT_EQ(Next(p).request, CalibRequest::Safe);
  EXPECT_EQ(Answer(p, 0x44).view, 2);
}

TEST(CalibrationPanel, AnswersForASaveAlreadySentStillShow) {
  CalibrationPanel p;
  Answer(p, 0x42);
  Next(p);
  Answer(p, 0x44);
  Next(p);
  Answer(p, 0x48);
  Next(p);  // the save went out
  Cancel(p);
  EXPECT_EQ(Answer(p, 0x50).view, 4);  // the unit did store it
}

TEST(CalibrationPanel, RefusalsFailuresAndOddWords) {
  CalibrationPanel p;
  Answer(p, 0x42);
  Next(p);
  EXPECT_EQ(Answer(p, 0x41).view, 0);  // refused: back to idle, NEXT usable again later
  EXPECT_FALSE(p.AwaitingAnswer());
  EXPECT_EQ(Answer(p, 0x60).view, 5);  // task failed
  EXPECT_EQ(Answer(p, 0x43).view, 0);  // lowest step bit wins
  for (std::uint16_t word : {std::uint16_t(0x100), std::uint16_t(0x02), std::uint16_t(0), std::uint16_t(0x40)}) {
    const CalibPanelAction action = Answer(p, word);
    EXPECT_FALSE(action.view.has_value()) << word;
    EXPECT_EQ(action.request, CalibRequest::None) << word;
  }
  // Advance from step 4 or 5 redraws that step and makes step 1 current.
  Answer(p, 0x50);
  EXPECT_EQ(p.Apply(kCalibPanelAdvance, Source::User).view, 4);
  EXPECT_EQ(p.Step(), 1);
}
