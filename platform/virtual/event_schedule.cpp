#include "platform/virtual/event_schedule.h"

#include <algorithm>
#include <utility>

#include "platform/user32.h"

namespace platform::virtual_display {

namespace {

constexpr std::uint64_t kMicrosecondsPerMs = 1000;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

InputEvent Make(EventKind kind, EventTarget target) { return InputEvent{.kind = kind, .target = target}; }

void PushKey(std::deque<InputEvent>* queue, EventTarget target, const ScriptKey& key) {
    InputEvent event{.kind = EventKind::KeyDown, .target = target, .vk = key.vk, .alt = key.alt, .shift = key.shift};
    queue->push_back(event);
    event.kind = EventKind::KeyUp;
    queue->push_back(event);
}

void PushClick(std::deque<InputEvent>* queue, EventTarget target, int button, int clicks, int x, int y) {
    InputEvent event{.kind = EventKind::MouseDown, .target = target, .button = button, .clicks = clicks, .x = x, .y = y};
    queue->push_back(event);
    event.kind = EventKind::MouseUp;
    event.clicks = 1;
    queue->push_back(event);
}

}  // namespace

EventSchedule::EventSchedule(Script script, std::uint64_t frameLimit)
    : script_(std::move(script)), frameLimit_(frameLimit), waitDue_(script_.output.size(), 0) {
    for (std::size_t i = 0; i < script_.output.size(); ++i) {
        if (script_.output[i].trigger == OutputAction::Trigger::AtFrame) {
            atOrder_.push_back(i);
        }
    }
    // Stable, so events at the same frame keep the order of their lines.
    std::stable_sort(atOrder_.begin(), atOrder_.end(), [this](std::size_t a, std::size_t b) {
        return script_.output[a].frame < script_.output[b].frame;
    });
}

void EventSchedule::OnOutputOpened(std::uint64_t now) {
    if (!outputOpened_) {
        outputOpened_ = true;
        StartWaits(now);
        // A close asked for while the dialog ran had no output window to go to.
        if (closeRequested_) {
            outputReady_.push_back(Make(EventKind::Close, EventTarget::Output));
        }
    }
}

void EventSchedule::RequestClose() {
    if (closeRequested_) {
        return;
    }
    closeRequested_ = true;
    if (outputOpened_) {
        outputReady_.push_back(Make(EventKind::Close, EventTarget::Output));
    }
}

void EventSchedule::StartWaits(std::uint64_t now) {
    if (waitsStarted_) {
        return;
    }
    waitsStarted_ = true;
    if (!script_.output.empty() && script_.output[0].trigger == OutputAction::Trigger::AfterWait) {
        Arm(0, now);
    }
}

void EventSchedule::OnFramePresented(std::uint64_t presentedFrames) {
    presentedFrames_ = presentedFrames;
    if (!frameLimitReached_ && presentedFrames_ >= frameLimit_) {
        frameLimitReached_ = true;
        outputReady_.push_back(Make(EventKind::Close, EventTarget::Output));
    }
}

bool EventSchedule::NextDue(std::uint64_t now, std::size_t* index) const {
    // Each candidate is ordered by the frame it falls due at, then by its line: an `at` event
    // overdue from an earlier frame goes first, and a `wait` that is due now counts as due at the
    // current frame.
    bool found = false;
    std::pair<std::uint64_t, std::size_t> best;
    if (nextAt_ < atOrder_.size() && script_.output[atOrder_[nextAt_]].frame <= presentedFrames_) {
        best = {script_.output[atOrder_[nextAt_]].frame, atOrder_[nextAt_]};
        found = true;
    }
    for (auto wait = armedWaits_.begin(); wait != armedWaits_.end() && wait->first <= now; ++wait) {
        const std::pair<std::uint64_t, std::size_t> candidate{presentedFrames_, wait->second};
        if (!found || candidate < best) {
            best = candidate;
            found = true;
        }
    }
    *index = best.second;
    return found;
}

void EventSchedule::Deliver(std::size_t index, std::uint64_t now) {
    const OutputAction& action = script_.output[index];
    if (action.trigger == OutputAction::Trigger::AtFrame) {
        // Only the earliest `at` event is ever delivered, by NextDue or by a waiting program.
        ++nextAt_;
    } else {
        armedWaits_.erase({waitDue_[index], index});
    }
    Apply(action);
    const std::size_t next = index + 1;
    if (next < script_.output.size() && script_.output[next].trigger == OutputAction::Trigger::AfterWait) {
        Arm(next, now);
    }
}

void EventSchedule::Arm(std::size_t index, std::uint64_t from) {
    waitDue_[index] = SaturatingAdd(from, script_.output[index].waitMs * kMicrosecondsPerMs);
    armedWaits_.emplace(waitDue_[index], index);
}

void EventSchedule::Apply(const OutputAction& action) {
    using Kind = OutputAction::Kind;
    switch (action.kind) {
        case Kind::Key:
            PushKey(&outputReady_, EventTarget::Output, action.key);
            break;
        case Kind::Click:
            PushClick(&outputReady_, EventTarget::Output, action.button, 1, 0, 0);
            break;
        case Kind::Stall:
            stall_ = SaturatingAdd(stall_, action.stallMs * kMicrosecondsPerMs);
            break;
        case Kind::Deactivate:
            outputReady_.push_back(Make(EventKind::Deactivate, EventTarget::Output));
            break;
        case Kind::Activate:
            outputReady_.push_back(Make(EventKind::Activate, EventTarget::Output));
            break;
        case Kind::LoseDevice:
            status_ = OutputStatus::Lost;
            break;
        case Kind::RestoreDevice:
            // Only a lost output becomes restorable; one that presents keeps presenting.
            if (status_ == OutputStatus::Lost) {
                status_ = OutputStatus::Restorable;
            }
            break;
        case Kind::Close:
            outputReady_.push_back(Make(EventKind::Close, EventTarget::Output));
            break;
    }
}

void EventSchedule::Advance(std::uint64_t now) {
    // Before the output opens there is no window to take output events: holding them keeps
    // an `at 0` event from being lost while the dialog runs.
    if (!outputOpened_) {
        return;
    }
    std::size_t index = 0;
    while (NextDue(now, &index)) {
        Deliver(index, now);
    }
}

void EventSchedule::ExpandDialogAction(const DialogAction& action, std::uint64_t now) {
    using Kind = DialogAction::Kind;
    switch (action.kind) {
        case Kind::Key:
            PushKey(&dialogReady_, EventTarget::Dialog, action.key);
            break;
        case Kind::Click:
            PushClick(&dialogReady_, EventTarget::Dialog, 0, 1, action.x, action.y);
            break;
        case Kind::DoubleClick:
            PushClick(&dialogReady_, EventTarget::Dialog, 0, 1, action.x, action.y);
            PushClick(&dialogReady_, EventTarget::Dialog, 0, 2, action.x, action.y);
            break;
        case Kind::Hold: {
            PushClick(&dialogReady_, EventTarget::Dialog, 0, 1, action.x, action.y);
            const InputEvent release = dialogReady_.back();
            dialogReady_.pop_back();
            heldRelease_.emplace(SaturatingAdd(now, action.holdMs * kMicrosecondsPerMs), release);
            break;
        }
        case Kind::WheelUp:
        case Kind::WheelDown: {
            dialogReady_.push_back(InputEvent{.kind = EventKind::MouseWheel, .target = EventTarget::Dialog,
                                              .x = action.x, .y = action.y,
                                              .wheel = action.kind == Kind::WheelUp ? 1 : -1});
            break;
        }
        case Kind::Close:
            dialogReady_.push_back(Make(EventKind::Close, EventTarget::Dialog));
            break;
    }
}

bool EventSchedule::Poll(std::uint64_t now, bool dialogOpen, InputEvent* event) {
    Advance(now);
    if (dialogOpen) {
        if (dialogReady_.empty() && heldRelease_ && heldRelease_->first <= now) {
            dialogReady_.push_back(heldRelease_->second);
            heldRelease_.reset();
        }
        if (dialogReady_.empty() && !heldRelease_ && nextDialog_ < script_.dialog.size()) {
            ExpandDialogAction(script_.dialog[nextDialog_++], now);
        }
    }
    // The open dialog's events go first.
    std::deque<InputEvent>& ready = dialogOpen && !dialogReady_.empty() ? dialogReady_ : outputReady_;
    if (ready.empty()) {
        return false;
    }
    *event = ready.front();
    ready.pop_front();
    return true;
}

bool EventSchedule::HasReady(bool dialogOpen, std::uint64_t now) const {
    const bool dialogNext = !dialogReady_.empty() ||
                            (heldRelease_ ? heldRelease_->first <= now : nextDialog_ < script_.dialog.size());
    return (dialogOpen && dialogNext) || !outputReady_.empty();
}

void EventSchedule::Wait(VirtualClock* clock, bool dialogOpen) {
    Advance(clock->Now());
    if (HasReady(dialogOpen, clock->Now())) {
        return;
    }
    if (dialogOpen && heldRelease_) {
        clock->AdvanceTo(heldRelease_->first);  // the button is held that long
        return;
    }
    if (dialogOpen) {
        // The dialog's default button is Start: pressing Return ends a headless dialog as a user would.
        PushKey(&dialogReady_, EventTarget::Dialog, ScriptKey{VK_RETURN, false, false});
        return;
    }
    // No frame can be presented while the program waits, so the next output event is made due now:
    // time passes while waiting, so a `wait` moves the clock to its time first; otherwise the `at`
    // event with the lowest frame goes out, though its frame is not reached.
    StartWaits(clock->Now());
    while (!armedWaits_.empty() || nextAt_ < atOrder_.size()) {
        if (!armedWaits_.empty()) {
            const auto [due, index] = *armedWaits_.begin();
            clock->AdvanceTo(due);
            Deliver(index, clock->Now());
        } else {
            Deliver(atOrder_[nextAt_], clock->Now());
        }
        if (!outputReady_.empty()) {
            return;
        }
    }
    // Nothing left to come: close the output so a waiting program ends.
    outputReady_.push_back(Make(EventKind::Close, EventTarget::Output));
}

void EventSchedule::WaitUntil(VirtualClock* clock, bool dialogOpen, std::uint64_t deadline) {
    Advance(clock->Now());
    if (HasReady(dialogOpen, clock->Now())) {
        return;
    }
    std::uint64_t next = deadline;
    if (dialogOpen && heldRelease_) {
        next = std::min(next, heldRelease_->first);
    }
    if (!dialogOpen && !armedWaits_.empty()) {
        next = std::min(next, armedWaits_.begin()->first);
    }
    clock->AdvanceTo(next);
    Advance(clock->Now());
}

std::uint64_t EventSchedule::TakeStallMicroseconds() { return std::exchange(stall_, 0); }

}  // namespace platform::virtual_display
