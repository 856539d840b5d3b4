#pragma once

#include <cstdint>

#include "jy/io/InputStream.h"
#include "shell/GameFlowObject.h"

// The first state of the game flow. It runs one start-up step per frame,
// each choosing the next, so the screen stays alive (it is cleared every
// frame) while configuration, language, GUI, catalogue, table list, profile
// and online state are set up in a fixed order; the last step hands the
// game to the menu system's starter object.
class InitAppObject : public GameFlowObject {
 public:
  enum eStep : std::int32_t {
    StepPreInit,
    StepObtainGameDataPath,
    StepApplyPatchData,
    StepInitGame,
    StepApplyLanguageSettings,
    StepInitPlatform,
    StepLoadGameData,
    StepPreChangeGameFlow,
    StepChangeGameFlow,
    StepCount,
  };

  // Absorbs stream read errors while the start-up runs.
  class ErrorHandler final : public Jy::InputStreamErrorHandler {
   public:
    explicit ErrorHandler(InitAppObject& owner) : mOwner(owner) {}
    void onError() override { mOwner.onError(); }

   private:
    InitAppObject& mOwner;
  };

  // The object the game starts with (the platform's kind).
  static InitAppObject* Create();

  InitAppObject();
  ~InitAppObject() override;

  std::int32_t addTo(Jy::LoadRepository& repository) override;
  void initialize(Jy::UploadRepository& repository) override;
  void postInitialize() override;
  // Gives the file system back the engine's null error handler.
  void destroy() override;
  // Runs the step the index names; an index outside the steps is fatal.
  void process(float dt) override;
  // Clears the screen to white.
  void render() override;

  std::int32_t GetStep() const { return mStep; }
  // The step's name ("PreInit" ...), "?" outside the steps.
  static const char* StepName(std::int32_t step);
  // Steps run by every start-up object of the process (for the run summary).
  static std::int32_t StepsRunInProcess() { return sStepsRun; }

 protected:
  virtual void onError() {}
  virtual void PreInit();
  virtual void ObtainGameDataPath();
  virtual void ApplyPatchData();
  virtual void InitGame();
  virtual void ApplyLanguageSettings();
  virtual void InitPlatform();
  virtual void LoadGameData();
  virtual void PreChangeGameFlow();
  virtual void ChangeGameFlow();

  void SetStep(std::int32_t step) { mStep = step; }
  // Applies a language code: the applet's language, the millions text of
  // score strings, the string tables.
  void ApplyLanguage(const char* code);

  ErrorHandler mErrorHandler;
  std::int32_t mStep = StepPreInit;

 private:
  static inline std::int32_t sStepsRun = 0;
};

// The start-up of this platform: the game data lie beside the program (the
// common empty path) and the language comes from the user's preferred
// languages.
class IphoneInitAppObject : public InitAppObject {
 protected:
  void ApplyLanguageSettings() override;
};
