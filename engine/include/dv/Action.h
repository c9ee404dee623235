// Action.h: timed actions run by nodes.
//
// Contract
// - Time: a node's actions advance by the frame's dt in the scheduler phase of each frame.
//   An action started during frame k gets its first dt in frame k+1. Elapsed time is kept
//   in double precision and an interval action completes on the frame where
//   elapsed >= duration - 1e-6, so at 60 fps a 0.8 s delay completes on exactly its 48th
//   frame. On completion the action's end state is applied exactly (MoveTo lands on its
//   target, FadeIn ends at 255, ...), then it is removed.
// - Sequence runs its parts one after the other, carrying over leftover time (a zero
//   duration CallFunc following a finished part runs in the same frame). Spawn runs its
//   parts together and lasts as long as the longest.
// - Blink toggles visibility `blinks` times over its duration and restores the visibility
//   the target had at the start when it stops or completes.
// - EaseElasticOut(inner, period): the standard elastic ease-out curve,
//   t' = 2^(-10 t) * sin((t - period/4) * 2π / period) + 1 (t' = t at 0 and 1).
// - TargetedAction(target, inner) runs inner on target (retained) while the action itself is
//   run by another node (e.g. one Spawn on a layer drives many sprites).
// - CallFunc runs its function once, when reached.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "dv/Node.h"

namespace dv {

class Action : public Ref {
public:
    virtual bool isDone() const;
    Node* getTarget() const;
    void setTag(int tag);
    int getTag() const;
    virtual double getDuration() const;
};

class FiniteTimeAction : public Action {};

class DelayTime : public FiniteTimeAction {
public:
    static Ptr<DelayTime> create(float seconds);
};
class MoveTo : public FiniteTimeAction {
public:
    static Ptr<MoveTo> create(float seconds, const Vec2& position);
};
class MoveBy : public FiniteTimeAction {
public:
    static Ptr<MoveBy> create(float seconds, const Vec2& delta);
};
class ScaleTo : public FiniteTimeAction {
public:
    static Ptr<ScaleTo> create(float seconds, float scale);
};
class FadeIn : public FiniteTimeAction {    // opacity from its current value to 255
public:
    static Ptr<FadeIn> create(float seconds);
};
class FadeOut : public FiniteTimeAction {   // opacity from its current value to 0
public:
    static Ptr<FadeOut> create(float seconds);
};
class FadeTo : public FiniteTimeAction {
public:
    static Ptr<FadeTo> create(float seconds, uint8_t opacity);
};
class Blink : public FiniteTimeAction {
public:
    static Ptr<Blink> create(float seconds, int blinks);
};
class EaseElasticOut : public FiniteTimeAction {
public:
    static Ptr<EaseElasticOut> create(Ptr<FiniteTimeAction> inner, float period = 0.3f);
};
class CallFunc : public FiniteTimeAction {
public:
    static Ptr<CallFunc> create(std::function<void()> fn);
};
class Sequence : public FiniteTimeAction {
public:
    static Ptr<Sequence> create(std::vector<Ptr<FiniteTimeAction>> actions);
};
class Spawn : public FiniteTimeAction {
public:
    static Ptr<Spawn> create(std::vector<Ptr<FiniteTimeAction>> actions);
};
class TargetedAction : public FiniteTimeAction {
public:
    static Ptr<TargetedAction> create(Ptr<Node> target, Ptr<FiniteTimeAction> action);
};

}  // namespace dv
