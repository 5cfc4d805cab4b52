// The interrupt controller: which line goes next, and interrupts as the program's
// handlers meet them on the machine (held off by CLI, nested inside a handler that
// enables interrupts, delivered with or without an end-of-interrupt command).
#include "pc/interrupt_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/scripted_host.h"
#include "pc/machine.h"

namespace pc {
namespace {

using Irq = InterruptController;

TEST(InterruptController, TheTimerGoesBeforeTheKeyboardAndARunningLineWaitsForItsHandlersEnd) {
  InterruptController pic;
  EXPECT_EQ(pic.next(), Irq::NONE);
  pic.raise(Irq::IRQ_KEYBOARD);
  pic.raise(Irq::IRQ_TIMER);
  pic.raise(Irq::IRQ_TIMER);  // raised again while pending: still one interrupt
  ASSERT_EQ(pic.next(), Irq::IRQ_TIMER);
  pic.acknowledge(Irq::IRQ_TIMER);
  EXPECT_FALSE(pic.pending(Irq::IRQ_TIMER));
  EXPECT_TRUE(pic.in_service(Irq::IRQ_TIMER));

  // Inside the timer's handler: the timer again is held, the keyboard is not.
  pic.raise(Irq::IRQ_TIMER);
  ASSERT_EQ(pic.next(), Irq::IRQ_KEYBOARD);
  pic.acknowledge(Irq::IRQ_KEYBOARD);
  EXPECT_EQ(pic.next(), Irq::NONE);
  pic.end(Irq::IRQ_KEYBOARD);
  EXPECT_EQ(pic.next(), Irq::NONE);
  pic.end(Irq::IRQ_TIMER);
  EXPECT_EQ(pic.next(), Irq::IRQ_TIMER);
}

TEST(InterruptController, LinesGoToTheVectorsTheBiosGivesThem) {
  EXPECT_EQ(Irq::vector_of(Irq::IRQ_TIMER), TIMER_VECTOR);
  EXPECT_EQ(Irq::vector_of(Irq::IRQ_KEYBOARD), KEYBOARD_VECTOR);
}

// What the handlers below saw, in order: 'T' a timer interrupt begun, 't' ended,
// 'K' a keyboard interrupt.
std::string trace;
bool acknowledge = true;
bool enable_inside = false;  // in the next timer interrupt only

void traced_timer() {
  trace += 'T';
  if (acknowledge) out8(PIC_COMMAND, END_OF_INTERRUPT);
  if (enable_inside) {
    enable_inside = false;
    enable_interrupts();
    Machine::current().press_key_now(0x1E);
    Machine::current().advance_to(Machine::current().pit().next_due());  // the timer's next, due inside
  }
  trace += 't';
}

void traced_keyboard() {
  trace += 'K';
  out8(PIC_COMMAND, END_OF_INTERRUPT);
}

void program_timer(std::uint16_t divisor) {
  out8(PIT_COMMAND, 0x36);
  out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor & 0xFF));
  out8(PIT_CHANNEL0, static_cast<std::uint8_t>(divisor >> 8));
}

class Delivery : public ::testing::Test {
 protected:
  Delivery() {
    trace.clear();
    acknowledge = true;
    enable_inside = false;
    set_vector(TIMER_VECTOR, &traced_timer);
    set_vector(KEYBOARD_VECTOR, &traced_keyboard);
    program_timer(1193);  // about 1 kHz
  }

  ScriptedHost host;
  Machine machine{host};
};

TEST_F(Delivery, HeldOffWhileDisabledThenDeliveredOncePerLineTimerFirst) {
  disable_interrupts();
  machine.schedule_key(NS_PER_MS / 2, 0x1E);
  machine.advance_to(5 * NS_PER_MS);
  EXPECT_EQ(trace, "");
  EXPECT_TRUE(machine.interrupt_controller().pending(Irq::IRQ_TIMER));
  enable_interrupts();  // five timer interrupts were due: the controller holds one per line
  EXPECT_EQ(trace, "TtK");
  EXPECT_TRUE(machine.interrupts_enabled());
}

TEST_F(Delivery, AHandlerThatEnablesInterruptsIsInterruptedByTheOtherLineOnly) {
  enable_inside = true;
  machine.advance_to(machine.pit().next_due());
  // The key inside the first timer interrupt; the second timer interrupt, due
  // inside it too, only after it.
  EXPECT_EQ(trace, "TKtTt");
}

TEST_F(Delivery, AHandlerThatLeavesTheAcknowledgementToAnotherGetsItsNextInterruptAllTheSame) {
  acknowledge = false;
  machine.advance_to(10 * NS_PER_MS);
  EXPECT_EQ(trace, "TtTtTtTtTtTtTtTtTtTt");
}

}  // namespace
}  // namespace pc
