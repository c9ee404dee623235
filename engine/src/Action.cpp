// Action.cpp: timed actions.
#include "dv/Action.h"

#include <algorithm>
#include <cmath>

namespace dv {

namespace {
// Turns elapsed time into changes on a node. The runner calls startWithTarget, which records the
// starting state, then step with each time slice until isDone, then stop. By default step converts
// time to a progress p and calls update(p), and it returns the time it did not need, so that a
// sequence can give it to the next part. Wrappers and groups drive their parts either through
// step, in seconds, or through update when an ease sets the progress. A null target_ means the
// action was stopped.
constexpr double kTolerance = 1e-6;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

bool Action::isDone() const { return done_; }
Node* Action::getTarget() const { return target_; }
void Action::setTag(int tag) { tag_ = tag; }
int Action::getTag() const { return tag_; }
double Action::getDuration() const { return duration_; }

void Action::startWithTarget(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
}

double Action::step(double dt) {
    // A finished action uses no time and hands all of it back.
    if (done_) return dt;
    elapsed_ += dt;
    // The tolerance absorbs rounding: six steps of 1/60 s make 0.1, just short of the 0.1000000015
    // that 0.1f really holds, and without it a seventh step would be needed. A duration of zero or
    // less finishes on the first step.
    if (duration_ <= 0 || elapsed_ >= duration_ - kTolerance) {
        // The last update gets exactly 1, which the actions below test for to land on their end
        // value without rounding.
        update(1.0f);
        done_ = true;
        return std::max(0.0, elapsed_ - std::max(duration_, 0.0));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

void Action::update(float) {}
void Action::stop() { target_ = nullptr; }

// --- simple interval actions ------------------------------------------------------------
Ptr<DelayTime> DelayTime::create(float s) {
    Ptr<DelayTime> a(new DelayTime());
    a->duration_ = s;
    return a;
}

Ptr<MoveTo> MoveTo::create(float s, const Vec2& p) {
    Ptr<MoveTo> a(new MoveTo());
    a->duration_ = s;
    a->end_ = p;
    return a;
}
void MoveTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    // Read at the start, not at creation, so in a sequence the move begins where the previous part
    // left the node.
    start_ = t->getPosition();
    delta_ = end_ - start_;
}
void MoveTo::update(float p) {
    if (!target_) return;
    target_->setPosition(p == 1.0f ? end_ : start_ + delta_ * p);  // eases may overshoot
}

Ptr<MoveBy> MoveBy::create(float s, const Vec2& d) {
    Ptr<MoveBy> a(new MoveBy());
    a->duration_ = s;
    a->delta_ = d;
    return a;
}
void MoveBy::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    start_ = t->getPosition();
    // The reverse of MoveTo: the end follows from the distance, so each new start moves on. From
    // (10, 20) by (5, 0) it ends at (15, 20), and a second run ends at (20, 20).
    end_ = start_ + delta_;
}

Ptr<ScaleTo> ScaleTo::create(float s, float scale) {
    Ptr<ScaleTo> a(new ScaleTo());
    a->duration_ = s;
    a->end_ = scale;
    return a;
}
void ScaleTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    startX_ = t->getScaleX();
    startY_ = t->getScaleY();
}
void ScaleTo::update(float p) {
    if (!target_) return;
    if (p == 1.0f) {
        target_->setScaleX(end_);
        target_->setScaleY(end_);
        return;
    }
    // Each axis runs from its own start to the shared end: from 2 and 1 to 1, halfway gives 1.5
    // and 1.
    target_->setScaleX(startX_ + (end_ - startX_) * p);
    target_->setScaleY(startY_ + (end_ - startY_) * p);
}

Ptr<FadeTo> FadeTo::create(float s, uint8_t o) {
    Ptr<FadeTo> a(new FadeTo());
    a->duration_ = s;
    a->to_ = o;
    return a;
}
void FadeTo::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float p) {
    if (!target_) return;
    float v = from_ + (static_cast<float>(to_) - from_) * p;
    // An eased p may leave 0..1: fading from 0 to 255 at p = 1.2 gives 306, which would wrap in a
    // uint8_t without the clamp.
    target_->setOpacity(p == 1.0f ? to_ : static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}
Ptr<FadeIn> FadeIn::create(float s) {
    Ptr<FadeIn> a(new FadeIn());
    a->duration_ = s;
    a->to_ = 255;
    return a;
}
Ptr<FadeOut> FadeOut::create(float s) {
    Ptr<FadeOut> a(new FadeOut());
    a->duration_ = s;
    a->to_ = 0;
    return a;
}

Ptr<Blink> Blink::create(float s, int blinks) {
    Ptr<Blink> a(new Blink());
    a->duration_ = s;
    // At least one blink, because update divides by the count.
    a->blinks_ = std::max(1, blinks);
    return a;
}
void Blink::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float p) {
    if (!target_ || done_) return;
    float slice = 1.0f / blinks_;
    float m = std::fmod(p, slice);
    // Each slice is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5: p = 0.1 hides, 0.3 shows, 0.6 hides, 0.8 shows.
    target_->setVisible(m > slice / 2);
}
void Blink::stop() {
    // The final visibility comes from here, not from the last update, and also when the action is
    // cut short. It has to run before Action::stop clears target_.
    if (target_) target_->setVisible(originalVisible_);
    Action::stop();
}

// --- elastic ease-out -------------------------------------------------------------------
float EaseElasticOut::curve(float t, float period) {
    // The ends are fixed by hand: at t = 1 the formula may still be off by up to about 0.001, and
    // the inner action needs exactly 1 to land on its end value.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A quarter-period shift makes the sine -1 at t = 0, so the curve starts at 0. With period
    // 0.3, t = 0.15 gives 2^-1.5 + 1, about 1.354: well past the end before it settles.
    double s = period / 4.0;
    return static_cast<float>(std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2 * kPi) / period) + 1.0);
}
Ptr<EaseElasticOut> EaseElasticOut::create(Ptr<FiniteTimeAction> inner, float period) {
    if (!inner) return nullptr;
    Ptr<EaseElasticOut> a(new EaseElasticOut());
    a->inner_ = inner;
    // The curve divides by the period, so zero or a negative one is replaced.
    a->period_ = period > 0 ? period : 0.3f;
    a->duration_ = inner->getDuration();
    return a;
}
void EaseElasticOut::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
// Only update reaches the inner action, never step, so its own elapsed time and done flag are not
// what ends it; the ease's duration is.
void EaseElasticOut::update(float p) { inner_->update(curve(p, period_)); }
void EaseElasticOut::stop() {
    inner_->stop();
    Action::stop();
}

// --- CallFunc ---------------------------------------------------------------------------
Ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    Ptr<CallFunc> a(new CallFunc());
    a->fn_ = std::move(fn);
    return a;
}
void CallFunc::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    called_ = false;
}
void CallFunc::update(float) {
    if (called_) return;
    // Set before the call, so the function runs once per start even if it leads back here or a
    // group sends p = 1 repeatedly.
    called_ = true;
    Ptr<Action> keep(this);  // the function may stop or drop this action
    if (fn_) fn_();
}

// --- Sequence ---------------------------------------------------------------------------
Ptr<Sequence> Sequence::create(std::vector<Ptr<FiniteTimeAction>> actions) {
    Ptr<Sequence> a(new Sequence());
    for (auto& p : actions)
        if (p) a->parts_.push_back(p);
    // Null parts were left out above, so the loops over parts_ need no checks.
    for (auto& p : a->parts_) a->duration_ += p->getDuration();
    return a;
}
void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    current_ = 0;
    if (!parts_.empty()) parts_[0]->startWithTarget(t);
}
double Sequence::step(double dt) {
    if (done_) return dt;
    // A part's function may drop the last outside reference to this sequence while the loop still
    // uses it.
    Ptr<Action> keep(this);
    double left = dt;
    while (current_ < parts_.size()) {
        Ptr<FiniteTimeAction> part = parts_[current_];
        // Unused time flows on within the same step: 0.25 s into a 0.1 s delay, a CallFunc and a
        // 0.2 s delay finishes the first, calls the function and leaves 0.15 s for the last.
        left = part->step(left);
        if (done_ || !target_) return 0;  // stopped from inside a part
        if (!part->isDone()) return 0;
        // Stopped before the next part starts, so that whatever stop restores, such as Blink's
        // visibility, is in place when the next part reads the node.
        part->stop();
        ++current_;
        if (current_ < parts_.size()) parts_[current_]->startWithTarget(target_);
    }
    done_ = true;
    return left;
}
void Sequence::update(float p) {
    // Driven through an ease: bring the parts to the point p of the whole, in order
    // (parts already finished are not replayed).
    if (!target_) return;
    // Progress becomes seconds. With parts of 0.2 and 0.6 s, p = 0.5 means 0.4 s: the first part
    // is completed and the second gets (0.4 - 0.2) / 0.6, about 0.33.
    double want = std::max(0.0, static_cast<double>(p)) * duration_;
    double acc = 0;
    for (size_t i = 0; i < current_ && i < parts_.size(); ++i) acc += parts_[i]->getDuration();
    while (current_ < parts_.size()) {
        auto& part = parts_[current_];
        double d = part->getDuration();
        // A part without duration completes as soon as its point is reached, and p of 1 or more
        // completes all that remain.
        if (want < acc + d - kTolerance && p < 1.0f) {
            part->update(d > 0 ? static_cast<float>((want - acc) / d) : 1.0f);
            return;
        }
        part->update(1.0f);
        part->stop();
        acc += d;
        ++current_;
        if (current_ < parts_.size()) parts_[current_]->startWithTarget(target_);
    }
}
void Sequence::stop() {
    // Only the current part can be running: earlier ones were stopped as they finished and later
    // ones never started.
    if (current_ < parts_.size() && target_) parts_[current_]->stop();
    Action::stop();
}

// --- Spawn ------------------------------------------------------------------------------
Ptr<Spawn> Spawn::create(std::vector<Ptr<FiniteTimeAction>> actions) {
    Ptr<Spawn> a(new Spawn());
    for (auto& p : actions)
        if (p) a->parts_.push_back(p);
    for (auto& p : a->parts_) a->duration_ = std::max(a->duration_, p->getDuration());
    return a;
}
void Spawn::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    for (auto& p : parts_) p->startWithTarget(t);
}
double Spawn::step(double dt) {
    if (done_) return dt;
    Ptr<Action> keep(this);
    elapsed_ += dt;
    bool all = true;
    for (auto& p : parts_) {
        if (p->isDone()) continue;
        // The part's leftover is ignored; the group works out its own from the longest part at the
        // end.
        p->step(dt);
        // A function called by a part may have stopped the whole group, so the remaining parts
        // must not be stepped.
        if (done_ || !target_) return 0;
        if (p->isDone())
            p->stop();
        else
            all = false;
    }
    if (!all) return 0;
    done_ = true;
    // With parts of 0.1 and 0.3 s and 0.32 s elapsed, 0.02 s is handed back.
    return std::max(0.0, elapsed_ - duration_);
}
void Spawn::update(float p) {
    for (auto& a : parts_) {
        double d = a->getDuration();
        // Shorter parts finish early: with 0.1 and 0.4 s, p = 0.5 gives them 1 and 0.5. The cap
        // also cuts off an ease's overshoot.
        float local = d <= 0 ? 1.0f : static_cast<float>(std::min(1.0, p * duration_ / d));
        a->update(local);
    }
}
void Spawn::stop() {
    for (auto& p : parts_)
        if (!p->isDone()) p->stop();
    Action::stop();
}

// --- TargetedAction ---------------------------------------------------------------------
Ptr<TargetedAction> TargetedAction::create(Ptr<Node> target, Ptr<FiniteTimeAction> action) {
    if (!target || !action) return nullptr;
    Ptr<TargetedAction> a(new TargetedAction());
    a->forcedTarget_ = target;
    a->inner_ = action;
    a->duration_ = action->getDuration();
    return a;
}
void TargetedAction::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    // The inner action works on the node given at creation; the node this action runs on only
    // becomes its own target_.
    inner_->startWithTarget(forcedTarget_.get());
}
double TargetedAction::step(double dt) {
    if (done_) return dt;
    double left = inner_->step(dt);
    if (inner_->isDone()) {
        done_ = true;
        // The inner action's unused time is passed on, so a sequence around it loses none.
        return left;
    }
    return 0;
}
void TargetedAction::update(float p) { inner_->update(p); }
void TargetedAction::stop() {
    inner_->stop();
    Action::stop();
}

}  // namespace dv
