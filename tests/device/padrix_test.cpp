// The adapter's command set over the scripted bus: exact request bytes and
// reply decoding for every command, retries, and the short-reply mend.
#include "device/padrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/text_helpers.h"
#include "tests/device/scripted_serial_bus.h"

namespace voltrane {
namespace {

using test::Bytes;
using test::ReplyFrame;
using test::RequestFrame;

class PadrixTest : public ::testing::Test {
 protected:
  // Setting the handle directly skips the opening steps, so the tests start with commands on a
  // connected adapter.
  PadrixTest() { m_padrix.m_handle = &m_bus; }
  // Declared before the bus and the adapter because both are constructed from it, and members are
  // initialised in declaration order.
  VirtualClock m_clock;
  test::ScriptedSerialBus m_bus{m_clock};
  Padrix m_padrix{m_clock};
};

// Builds a block whose stored check byte agrees with its data, so a mismatch in a test comes from
// the reply and not from the block.
FirmwareBlock Block(std::uint8_t fill) {
  FirmwareBlock b;
  b.data.fill(fill);
  b.data[0] = 0x55;
  b.lrc = Lrc(b.data.data(), 128);
  return b;
}

// One exchange: setup puts the command's argument into the model, the reply is queued, and check
// looks at what the command stored. A result of 0 means the reply was accepted, 1 that no
// acceptable reply came.
struct AdapterRow {
  const char* name;
  AdapterCommand command;
  std::function<void(Padrix&)> setup;
  char letter;
  Bytes requestPayload;
  Bytes reply;  // a whole reply frame; empty: silence
  int result;
  std::function<void(const Padrix&)> check;
};

// The rows share one Padrix, so values stored by one row are still there in the next. The row
// order matters for the lock flag: one version row sets it, and the next, with a different flag
// byte, proves that it is cleared again.
TEST_F(PadrixTest, EveryCommandSendsItsFrameAndStoresItsReply) {
  auto none = [](Padrix&) {};
  auto nothing = [](const Padrix&) {};
  // The write request carries the block index and then the 128 data bytes, 129 in all. The bytes
  // repeat Block(0x11), which the loop below places at index 3.
  Bytes block{3};
  for (int i = 0; i < 128; ++i) block.push_back(i == 0 ? 0x55 : 0x11);
  const AdapterRow rows[] = {
      {"mode", ADP_SET_MODE, [](Padrix& p) { p.m_adapterMode = 4; }, '2', {4},
       ReplyFrame('2', {'O', 'K'}), 0, nothing},
      {"mode refused", ADP_SET_MODE, [](Padrix& p) { p.m_adapterMode = 2; }, '2', {2}, ReplyFrame('2', {'N', 'O'}), 1, nothing},
      {"hello", ADP_HELLO, none, 'q', {}, ReplyFrame('q', {'H', 'I'}), 0, nothing},
      {"power", ADP_SET_POWER, [](Padrix& p) { p.m_powerOn = 1; }, '3', {1},
       ReplyFrame('3', {'O', 'K'}), 0, nothing},
      {"version main", ADP_GET_VERSION, none, 'v', {}, ReplyFrame('v', {'p', '0', '.', '4'}), 0,
       [](const Padrix& p) {
         // The first reply byte is the state letter, 'p' for 1 and 'P' for 0, and the rest is the
         // version number. An 'a' after the number marks lock support, and this reply has none.
         EXPECT_EQ(p.m_versionText, "0.4");
         EXPECT_DOUBLE_EQ(p.m_version, 0.4);
         EXPECT_EQ(p.m_firmwareState, 1);
         EXPECT_FALSE(p.m_regionalLockCapable);
       }},
      {"version with lock flag", ADP_GET_VERSION, none, 'v', {},
       ReplyFrame('v', {'P', '0', '.', '3', 'a'}), 0,
       [](const Padrix& p) {
         EXPECT_EQ(p.m_firmwareState, 0);
         EXPECT_TRUE(p.m_regionalLockCapable);
       }},
      {"version, other flag byte", ADP_GET_VERSION, none, 'v', {},
       ReplyFrame('v', {'p', '0', '.', '4', 'b'}), 0,
       [](const Padrix& p) { EXPECT_FALSE(p.m_regionalLockCapable); }},
      {"version, bad state letter keeps the version", ADP_GET_VERSION, none, 'v', {},
       ReplyFrame('v', {'x', '0', '.', '5'}), 1,
       [](const Padrix& p) { EXPECT_DOUBLE_EQ(p.m_version, 0.5); }},
      {"reset", ADP_RESET, none, 'R', {}, ReplyFrame('R', {}), 0, nothing},
      {"serial", ADP_GET_SERIAL, none, '4', {},
       ReplyFrame('4', {'P', 'X', '0', '1', '2', '3', '4', '5', 0, 0}), 0,
       [](const Padrix& p) {
         // The two trailing zeros are not part of the text. The short form of the eight characters
         // "PX012345" is its last four, "2345".
         EXPECT_EQ(p.m_serialNumber, "PX012345");
         EXPECT_EQ(p.GetSerialNumberText(), "2345");
       }},
      {"serial of zeros", ADP_GET_SERIAL, none, '4', {}, ReplyFrame('4', Bytes(10, 0)), 0,
       [](const Padrix& p) {
         // A serial made up of zeros becomes a word, and the short form returns that word whole
         // instead of cutting it to four characters.
         EXPECT_EQ(p.m_serialNumber, "UNKNOWN");
         EXPECT_EQ(p.GetSerialNumberText(), "UNKNOWN");
       }},
      {"board data", ADP_GET_PCB_DATA, none, '5', {},
       ReplyFrame('5', {'P', 'C', 'B', '-', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0,
       [](const Padrix& p) { EXPECT_EQ(p.m_pcbDataText, "PCB-7"); }},
      {"clear program flag", ADP_CLEAR_PROGRAM_FLAG, none, 'c', {}, ReplyFrame('c', {}), 0,
       nothing},
      {"write block", ADP_WRITE_BLOCK, [](Padrix& p) { p.m_adapterBlockIndex = 3; }, 'D', block,
       ReplyFrame('D', {Block(0x11).lrc}), 0, nothing},
      {"write block, wrong echo", ADP_WRITE_BLOCK, [](Padrix& p) { p.m_adapterBlockIndex = 3; },
       'D', block, ReplyFrame('D', {0x00}), 1, nothing},
      {"check-byte table", ADP_GET_LRC_TABLE, none, 'C', {},
       ReplyFrame('C', {Block(0).lrc, 0x99, Block(0x22).lrc, Block(0x11).lrc}), 0,
       [](const Padrix& p) {
         // The length byte counts the whole frame: three bytes before the payload, four table
         // entries and one byte after them make 8. Entry 1 of the table therefore sits at index 3
         // + 1 = 4.
         EXPECT_EQ(p.m_replyBuffer[1], 8);
         EXPECT_EQ(p.m_replyBuffer[4], 0x99);
       }},
      {"recalculate", ADP_RECALCULATE_LRC_TABLE, none, 'F', {}, ReplyFrame('F', {}), 0, nothing},
      {"run new program", ADP_RUN_NEW_PROGRAM, none, 'N', {}, ReplyFrame('N', {}), 0, nothing},
      {"regional lock is answered with 'w'", ADP_SET_REGIONAL_LOCK,
       [](Padrix& p) { p.m_regionalLock = 1; }, '6', {1}, ReplyFrame('w', {}), 0, nothing},
      {"turbo", ADP_SET_TURBO, [](Padrix& p) { p.m_turbo = 1; }, 't', {1}, ReplyFrame('t', {0}),
       0, [](const Padrix& p) { EXPECT_EQ(p.m_turbo, 0); }},
  };
  for (const AdapterRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, m_written[0] would still be the first row's request.
    m_bus.m_written.clear();
    // Four blocks match the four entries in the table reply, and index 3 holds the block that the
    // write rows send and whose check byte must be echoed.
    m_padrix.m_blocks = {Block(0), Block(0x33), Block(0x22), Block(0x11)};
    row.setup(m_padrix);
    // One answer at most is queued, so when a reply is rejected, a further try of the same command
    // meets silence.
    if (!row.reply.empty()) m_bus.AnswerFrame(row.reply);
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(row.command), row.result);
    ASSERT_FALSE(m_bus.m_written.empty());
    // Only the first frame is compared here; the number of tries has its own test below.
    EXPECT_EQ(m_bus.m_written[0], RequestFrame(row.letter, row.requestPayload));
    row.check(m_padrix);
  }
}

TEST_F(PadrixTest, TriesFollowTheTable) {
  struct Case {
    AdapterCommand command;
    std::size_t tries;
  } cases[] = {{ADP_RESET, 1}, {ADP_HELLO, 2}, {ADP_CLEAR_PROGRAM_FLAG, 3}, {ADP_SET_TURBO, 1}};
  for (const Case& c : cases) {
    m_bus.m_written.clear();
    // Nothing is queued, so each try runs into the time-out, and the frames written equal the
    // tries. The waiting passes on the virtual clock and costs no real time.
    EXPECT_EQ(m_padrix.ExecuteAdapterCommand(c.command), 1);
    EXPECT_EQ(m_bus.m_written.size(), c.tries);
  }
  // The adapter answering '6' to its regional-lock command is no answer.
  m_bus.m_written.clear();
  // Each write releases one answer, so the two tries use up both wrong replies and leave none for
  // the hello that follows.
  m_bus.AnswerFrame(ReplyFrame('6', {}));
  m_bus.AnswerFrame(ReplyFrame('6', {}));
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_REGIONAL_LOCK), 1);
  EXPECT_EQ(m_bus.m_written.size(), 2u);
  // A bad first answer is retried.
  m_bus.AnswerFrame(ReplyFrame('x', {}));
  m_bus.AnswerFrame(ReplyFrame('q', {'H', 'I'}));
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_HELLO), 0);
}

TEST_F(PadrixTest, SendAndDriverFailuresEndAtOnceWithTwo) {
  // The scripted bus returns before it records a failed write, so only the result can be checked
  // in this half.
  m_bus.m_failWrite = true;
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_CLEAR_PROGRAM_FLAG), 2);
  m_bus.m_failWrite = false;
  m_bus.m_failRead = true;
  m_bus.m_written.clear();
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_CLEAR_PROGRAM_FLAG), 2);
  // This command gets three tries on silence, but a driver error ends it after the first frame.
  EXPECT_EQ(m_bus.m_written.size(), 1u);
}

TEST_F(PadrixTest, ShortRepliesAreNoAnswer) {
  // Known filler makes it visible if a rejected reply overwrites even part of the stored serial.
  m_padrix.m_serialBytes.fill('S');
  m_padrix.m_serialNumber = "SSSSSSSSSS";
  m_bus.AnswerFrame(ReplyFrame('4', {'A', 'B'}));
  m_bus.AnswerFrame(ReplyFrame('4', {'A', 'B'}));
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_GET_SERIAL), 1);
  EXPECT_EQ(m_padrix.m_serialNumber, "SSSSSSSSSS");
  // Index 2 lies just past the two bytes that were sent, so it would catch a copy of the full
  // ten-byte field out of a short reply.
  EXPECT_EQ(m_padrix.m_serialBytes[2], 'S');

  // A check-byte table shorter than the image is not taken either.
  m_padrix.m_blocks = {Block(1), Block(2), Block(3)};
  // One entry cannot cover three blocks. If it were accepted, BuildResendList would compare blocks
  // 1 and 2 with bytes that are not table entries.
  for (int i = 0; i < 3; ++i) m_bus.AnswerFrame(ReplyFrame('C', {Block(1).lrc}));
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_GET_LRC_TABLE), 1);
  // The turbo answer without its byte leaves m_turbo alone.
  m_padrix.m_turbo = 1;
  m_bus.AnswerFrame(ReplyFrame('t', {}));
  EXPECT_EQ(m_padrix.ExecuteAdapterCommand(ADP_SET_TURBO), 1);
  // An accepted answer replaces m_turbo with the adapter's byte, so a rejected one must leave the
  // requested 1 standing.
  EXPECT_EQ(m_padrix.m_turbo, 1);
}

TEST_F(PadrixTest, TurboSupport) {
  struct Case {
    int state;
    double version;
    bool turbo;
  } cases[] = {{1, 0.3, false}, {1, 0.4, true}, {1, 0.5, true}, {0, 0.4, false}, {0, 0.9, false}};
  for (const Case& c : cases) {
    m_padrix.m_firmwareState = c.state;
    m_padrix.m_version = c.version;
    EXPECT_EQ(m_padrix.SupportsTurbo(), c.turbo) << c.state << " " << c.version;
  }
}

// The task count moves only when a flag really changes, so setting a task twice counts once.
TEST_F(PadrixTest, TaskCountAndResendList) {
  m_padrix.SetTask(U_Task_Update_Reset, true);
  m_padrix.SetTask(U_Task_Update_Reset, true);
  EXPECT_EQ(m_padrix.m_taskCount, 1);
  // This task was never set, so clearing it must not take the count from 1 to 0.
  m_padrix.SetTask(U_Task_Update_Failed, false);
  EXPECT_EQ(m_padrix.m_taskCount, 1);
  m_padrix.SetTask(U_Task_Update_Reset, false);
  EXPECT_EQ(m_padrix.m_taskCount, 0);

  EXPECT_EQ(m_padrix.FirstResendBlock(), -1);
  m_padrix.m_blocks = {Block(1), Block(2), Block(3)};
  // Table entries start at reply byte 3, one for each block in order.
  m_padrix.m_replyBuffer[3] = m_padrix.m_blocks[0].lrc;
  m_padrix.m_replyBuffer[4] = m_padrix.m_blocks[1].lrc;
  m_padrix.m_replyBuffer[5] = m_padrix.m_blocks[2].lrc;
  EXPECT_EQ(m_padrix.BuildResendList(), 0);
  m_padrix.m_replyBuffer[4] ^= 1;
  // The return value is how many blocks differ, while FirstResendBlock gives an index. Both are 1
  // here because only block 1 was spoilt.
  EXPECT_EQ(m_padrix.BuildResendList(), 1);
  EXPECT_EQ(m_padrix.FirstResendBlock(), 1);
  m_padrix.PopResendBlock();
  EXPECT_EQ(m_padrix.FirstResendBlock(), -1);
  // The list is already empty, so PopResendBlock has to cope with having nothing to remove.
  m_padrix.PopResendBlock();
}

TEST_F(PadrixTest, LoadFirmwareFileAppends) {
  const auto dir = std::filesystem::temp_directory_path() / "voltrane_padrix_test";
  std::filesystem::create_directories(dir);
  const auto file = dir / "fw.bin";
  {
    // The inner scope closes the stream, so the three bytes are written out before the file is
    // loaded.
    std::ofstream out(file, std::ios::binary);
    out << "abc";
  }
  // Loading adds to what the buffer holds, so a caller that wants only the new file has to empty
  // it first.
  m_padrix.m_rawFirmwareFile = {'x'};
  EXPECT_TRUE(m_padrix.LoadFirmwareFile(file.string()));
  EXPECT_EQ(m_padrix.m_rawFirmwareFile, (Bytes{'x', 'a', 'b', 'c'}));
  EXPECT_FALSE(m_padrix.LoadFirmwareFile((dir / "missing.bin").string()));
  // Linux lets a directory be opened for reading and fails only the read, so checking the open
  // alone would not be enough.
  EXPECT_FALSE(m_padrix.LoadFirmwareFile(dir.string()));
  EXPECT_EQ(m_padrix.m_rawFirmwareFile.size(), 4u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace voltrane
