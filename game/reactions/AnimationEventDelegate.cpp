#include "game/reactions/AnimationEventDelegate.h"

#include <string>

#include "engine/runtime/Log.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/core/StagingTrace.h"

AnimationEventDelegate::ESM::Event AnimationEventDelegate::TriggerEvent(GameEventType type,
                                                                        ESM::Event* second) {
    *second = nullptr;
    switch (type) {
        case GameEventType::CorrectStart:
        case GameEventType::PremiumStart:
            return &ESM::OnAnimationCorrectStart;
        case GameEventType::IncorrectStart:
            return &ESM::OnAnimationIncorrectStart;
        case GameEventType::IncorrectConclusion:
            return &ESM::OnAnimationIncorrectDelayEnd;
        case GameEventType::CorrectDelayEnd:
            return &ESM::OnAnimationCorrectDelayEnd;
        case GameEventType::Reset:
            *second = &ESM::OnPuzzleReset;
            return &ESM::OnLevelReset;
        case GameEventType::PostCorrectFinished:
            return &ESM::OnPostAnimationCorrectFinished;
        case GameEventType::CorrectFinish:
            break;  // never executed
    }
    return nullptr;  // other stored values subscribe nothing too
}

bool AnimationEventDelegate::IsNamedEventType(GameEventType type) { return engine::EnumIsNamed(type); }

void AnimationEventDelegate::Subscribe(ESM& hub) {
    // Bound to the kind's overrides.
    hub.OnPlayLevel += {this, &AnimationEventDelegate::StartLevel};
    hub.OnLevelReset += {this, &AnimationEventDelegate::ResetMe};
    hub.OnPuzzleReset += {this, &AnimationEventDelegate::ResetMe};
    m_Subscribed = TriggerEvent(eventType, &m_SubscribedSecond);
    if (!IsNamedEventType(eventType) && !m_WarnedEventType) {
        m_WarnedEventType = true;
        engine::Log::Warning("The reaction on " + gameObject().name() + " has eventType " +
                             std::to_string(static_cast<int32_t>(eventType)) +
                             ", which is no game event: it answers none");
    }
    // A reset reaction restores whatever the stage, so only the others are keyed by theirs.
    m_SubscribedByStage = eventType != GameEventType::Reset;
    m_SubscribedStage = puzzleNumber;
    if (m_Subscribed && m_SubscribedByStage) {
        hub.SubscribeAtStage(m_Subscribed, m_SubscribedStage, {this, &AnimationEventDelegate::DelayedCall});
    } else if (m_Subscribed) {
        (hub.*m_Subscribed) += {this, &AnimationEventDelegate::DelayedCall};
    }
    if (m_SubscribedSecond) (hub.*m_SubscribedSecond) += {this, &AnimationEventDelegate::DelayedCall};
}

void AnimationEventDelegate::Unsubscribe(ESM& hub) {
    hub.OnPlayLevel -= {this, &AnimationEventDelegate::StartLevel};
    hub.OnLevelReset -= {this, &AnimationEventDelegate::ResetMe};
    hub.OnPuzzleReset -= {this, &AnimationEventDelegate::ResetMe};
    if (m_Subscribed && m_SubscribedByStage) {
        hub.UnsubscribeAtStage(m_Subscribed, m_SubscribedStage, {this, &AnimationEventDelegate::DelayedCall});
    } else if (m_Subscribed) {
        (hub.*m_Subscribed) -= {this, &AnimationEventDelegate::DelayedCall};
    }
    if (m_SubscribedSecond) (hub.*m_SubscribedSecond) -= {this, &AnimationEventDelegate::DelayedCall};
    m_Subscribed = m_SubscribedSecond = nullptr;
}

void AnimationEventDelegate::OnEnable() {
    ESM* hub = ESM::Instance();
    if (!hub) return;  // inert without a hub; the accessor has said so
    Subscribe(*hub);
    AdditionalOnEnable();
}

void AnimationEventDelegate::OnDisable() {
    ESM* hub = ESM::Instance();
    if (!hub) return;
    Unsubscribe(*hub);
    AdditionalOnDisable();
}

void AnimationEventDelegate::OnDestroy() {
    // Every entry aimed at this reaction goes, the kinds' extra ones too; removing what is no
    // longer there does nothing, so an earlier disable is harmless.
    if (ESM* hub = ESM::Instance()) {
        Unsubscribe(*hub);
        hub->RemoveAllOf(this);
    }
}

void AnimationEventDelegate::DelayedCall() {
    ESM* hub = ESM::Instance();
    if (!hub) return;
    // PremiumStart reactions act only after the premium choice, every other one only without it.
    if (hub->IsPremiumOption() != (eventType == GameEventType::PremiumStart)) return;
    if (eventType == GameEventType::Reset) ResetMe();
    // The stage is checked now, at the event; Execute itself always runs later.
    LevelManager* level = LevelManager::Instance();
    if (!level || level->CurrentPuzzle() != puzzleNumber) return;
    // Looked up once: every kind registers Execute, and a by-name lookup per event is what
    // a level with hundreds of reactions would pay most for.
    if (!m_ExecuteOp) {
        const engine::Operation* op = GetTypeInfo() ? GetTypeInfo()->FindOperation("Execute") : nullptr;
        if (!op || op->arg != engine::OperationArgKind::None) return Invoke("Execute", delay);  // says why
        m_ExecuteOp = op;
    }
    if (engine::World* w = engine::World::Current()) w->ScheduleCall(*this, *m_ExecuteOp, delay);
}

void AnimationEventDelegate::RunExecute() {
    StagingTrace::Report("reaction", *this, puzzleNumber, eventType, &delay);
    Execute();
}

bool AnimationEventDelegate::IsCurrentStage() const {
    const LevelManager* level = LevelManager::Instance();
    return level && level->CurrentPuzzle() == puzzleNumber;
}
