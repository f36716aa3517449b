// The controls' window tests run in one process on their own X server:
// a private home with a resources tree of flat colour pictures, one wxApp.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/trace.h"
#include "tests/controls/controls_gui_fixture.h"
#include "tests/support/gui_test_main.h"

namespace controls_test {
namespace {

// Fills a temporary folder with one-colour pictures and runs the window tests against it, so that
// a single pixel tells which picture was drawn. main stores the folder in g_root first, because
// the writers below build their paths from it and the fixture opens its language resources on it.
// The pictures are written in the callback given to RunGuiTests. PixelOf reads a drawing without a
// window, while the fixture shows a real frame and moves the real pointer over it.
std::string g_root;

void WriteSkin() {
  const auto pic = [](const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    WritePicture("resources/images/en/" + path, w, h, wxColour(r, g, b));
  };
  pic("d_error/error_box_clean.png", 341, 163, 0, 0, 120);
  pic("d_yesno/yesno_box_clean.png", 341, 163, 0, 90, 0);
  // Three bands, to tell the kept top and bottom from the stretched rows.
  {
    // The heights add up to the picture's 163 rows: rows 0 to 39 are red, 40 to 112 green and 113
    // to 162 blue.
    wxImage bands(341, 163);
    bands.SetRGB(wxRect(0, 0, 341, 40), 120, 0, 0);
    bands.SetRGB(wxRect(0, 40, 341, 73), 0, 120, 0);
    bands.SetRGB(wxRect(0, 113, 341, 50), 0, 0, 120);
    std::filesystem::create_directories(g_root + "/resources/images/en/d_message");
    bands.SaveFile(g_root + "/resources/images/en/d_message/message_box_clean.png", wxBITMAP_TYPE_PNG);
  }
  for (const char* name : {"d_error/abort", "d_error/x", "d_yesno/y", "d_yesno/n", "d_yesno/x", "d_message/ok",
                           "d_message/x"}) {
    // For example, "d_error/abort" becomes abort_n.png in red, abort_ro.png in green and
    // abort_c.png in blue, all in the folder d_error.
    const std::string base(name);
    pic(base + "_n.png", 117, 30, 200, 0, 0);
    pic(base + "_ro.png", 117, 30, 0, 200, 0);
    pic(base + "_c.png", 117, 30, 0, 0, 200);
  }
  // A button whose normal picture is broken and that has no other picture.
  WriteBrokenPicture("resources/images/en/test/broken_n.png");
  std::filesystem::create_directories(g_root + "/resources/texts/en");
  std::ofstream texts(g_root + "/resources/texts/en/texts.txt");
  for (int i = 0; i < 20; ++i) texts << "text " << i << "\n";
}

}  // namespace

const std::string& Root() { return g_root; }

// Creates missing folders first. A failed save is recorded as a test failure, but the assertion
// leaves only this function, so the caller runs on.
void WritePicture(const std::string& relativePath, int width, int height, const wxColour& colour) {
  const std::filesystem::path path = std::filesystem::path(g_root) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  ASSERT_TRUE(image.SaveFile(path.string(), wxBITMAP_TYPE_PNG)) << path;
}

void WriteBrokenPicture(const std::string& relativePath) {
  const std::filesystem::path path = std::filesystem::path(g_root) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "\x89PNG not really";
}

void Settle() {
  for (int i = 0; i < 30; ++i) {
    // Thirty rounds with a 2 ms sleep take at least 60 ms, which gives the X server time to send
    // what the last action caused.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

wxColour PixelOf(const wxSize& size, const std::function<void(wxDC&)>& draw, int x, int y) {
  wxBitmap bitmap(size.x, size.y, 24);
  {
    // The DC must be gone before the bitmap is converted, since a bitmap still selected into a DC
    // may not hold the finished drawing.
    wxMemoryDC dc(bitmap);
    draw(dc);
  }
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void ControlsTest::SetUp() {
  m_resources = std::make_unique<voltrane::LanguageResources>("en", g_root);
  m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(600, 400), wxBORDER_NONE);
  m_frame->SetBackgroundColour(wxColour(10, 10, 10));
  m_frame->Show();
  PumpUntil([this] { return m_frame->IsShownOnScreen(); });
  Settle();
}

void ControlsTest::TearDown() {
  // The X server keeps a held button beyond the test, so it is let go here for the next one.
  m_sim.MouseUp();
  // Destroy only schedules the deletion of a top-level window, so the loop runs until the window
  // list is empty.
  m_frame->Destroy();
  PumpUntil([] { return wxTopLevelWindows.empty(); });
}

void ControlsTest::MoveTo(wxWindow* window, int x, int y) {
  m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
  Settle();
}

}  // namespace controls_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/voltrane-controls-XXXXXX";
  controls_test::g_root = ::mkdtemp(pattern);
  ::setenv("HOME", controls_test::g_root.c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  voltrane::SetTraceEnabled(false);

  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    controls_test::WriteSkin();
    // A toolkit assertion fails the test instead of opening its modal box.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":"
                    << line;
    });
    return true;
  });
  std::filesystem::remove_all(controls_test::g_root);
  return result;
}
