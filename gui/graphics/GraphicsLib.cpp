/*
 * Holds the GUI's shared graphics: model files declared from the init configuration, each with a
 * pool of ready clones, animations by index, preloaded textures, fonts, text materials and
 * reusable text objects. PreInit declares what the configuration names, Initialize loads the files
 * not yet loaded and fills the pools, and Upload and PostInitialize push resources to the graphics
 * context on the main thread. GetModel and ReleaseModel move clones out of and back into a node's
 * pool. Destroy hides the shown movies, frees everything and clears the flags, so the sequence can
 * run again.
 */
#include "gui/graphics/GraphicsLib.h"

#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/base/Fatal.h"
#include "jy/core/Config.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"

namespace {

// The fatal stop of an init configuration error, naming the file, the
// element and the key. The text outlives the call: a handler that throws
// (tests) or prints reads it afterwards.
[[noreturn]] void configError(const Jy::PureString& file, const char* section, std::int32_t element,
                              const char* key, const char* message) {
  // Thread-local, so the text outlives the fatal call and concurrent failures on other threads do
  // not overwrite it.
  thread_local Jy::EmbeddedString<512> text;
  const Jy::PureString shown = file.length > 0 ? file : Jy::PureString("GUI init configuration");
  text.format("%n: %n[%n]:%n: %n", shown, Jy::PureString(section), element, Jy::PureString(key),
              Jy::PureString(message));
  // One more than the text's capacity of 512, for the terminating zero that JY_FATAL reads.
  thread_local char terminated[513];
  for (std::int32_t i = 0; i < text.length; ++i) terminated[i] = text.data[i];
  terminated[text.length] = 0;
  JY_FATAL(terminated);
}

// The elements of a section: an array's elements, a structure's entries
// (named groups) or a single text.
std::int32_t elementCount(const Jy::ConfigValue& section) {
  // A structure value without a structure counts as empty, so callers loop zero times.
  if (section.isStruct()) return section.structure != nullptr ? section.structure->nodes.count : 0;
  return section.nElements();
}

const Jy::ConfigValue& elementAt(const Jy::ConfigValue& section, std::int32_t index) {
  // Precondition: index is below elementCount of the same section.
  if (section.isStruct()) return section.structure->nodes[index].value;
  return section[index];
}

// One section's reading: the file and section for messages, the element.
struct Reader {
  Jy::PureString file;
  const char* section;
  std::int32_t element;

  [[noreturn]] void fail(const char* key, const char* message) const {
    configError(file, section, element, key, message);
  }
  const Jy::ConfigValue* find(const Jy::ConfigValue& value, const char* key) const {
    // Dereferences the structure: every caller checks isStruct and a non-null structure first.
    const Jy::ConfigNode* node = value.structure->findNode(Jy::PureString(key));
    return node != nullptr ? &node->value : nullptr;
  }
  Jy::PureString text(const Jy::ConfigValue& value, const char* key) const {
    // Both checks end in a fatal stop that does not return, so the dereference below only runs on
    // a found text.
    const Jy::ConfigValue* found = find(value, key);
    if (found == nullptr) fail(key, "missing");
    if (!found->isText()) fail(key, "not a text");
    return found->text();
  }
  // A file name the library keeps inline.
  Jy::PureString fileName(const Jy::ConfigValue& value, const char* key) const {
    const Jy::PureString name = text(value, key);
    // The check keeps the name within the inline capacity of the node and material name fields.
    if (name.length > cGraphicsLib::kFileNameCapacity) fail(key, "longer than 64 characters");
    return name;
  }
  std::int32_t integer(const Jy::ConfigValue& value, const char* key) const {
    const Jy::ConfigValue* found = find(value, key);
    if (found == nullptr) fail(key, "missing");
    if (!found->isS32()) fail(key, "not a whole number");
    // The type check comes before the parse, so the value is known to be a whole number.
    return found->text().asS32();
  }
};

}  // namespace

// The constructing thread becomes the one AssertMainThread accepts.
cGraphicsLib::cGraphicsLib(GUI::cGUI& root) : mRoot(root), mMainThread(pthread_self()) {}

cGraphicsLib::~cGraphicsLib() { Destroy(); }

void cGraphicsLib::AssertMainThread(const char* what) const {
  if (!pthread_equal(pthread_self(), mMainThread)) JY_FATAL(what);
}

bool cGraphicsLib::FreesTexturesFromMainMemory() const { return mRoot.FreesTexturesFromMainMemory(); }

Jy::GraphicsContext* cGraphicsLib::GetGraphicsContext() const {
  const GUI::cGUIParamHolder* holder = mRoot.GetParamHolder();
  return holder != nullptr ? holder->GetGraphicsContext() : nullptr;
}

void cGraphicsLib::ApplySkin(Jy::Fp::Model* model) const {
  if (mSkinHook != nullptr) mSkinHook(model);
}

void cGraphicsLib::AddShownMovie(cGUIJYMovie& movie) {
  // A movie is listed at most once, however often it is shown.
  for (const cGUIJYMovie* shown : mShownMovies)
    if (shown == &movie) return;
  mShownMovies.add(&movie);
}

void cGraphicsLib::RemoveShownMovie(const cGUIJYMovie& movie) {
  for (std::int32_t i = 0; i < mShownMovies.count; ++i) {
    if (mShownMovies[i] != &movie) continue;
    mShownMovies.removeAt(i);
    return;
  }
}

void cGraphicsLib::Destroy() {
  // Each hidden movie leaves the list; the last one first.
  while (mShownMovies.count > 0) {
    // The last entry is read again each round and removed by identity, so the loop ends whether or
    // not Hide already took the movie off the list.
    cGUIJYMovie* movie = mShownMovies[mShownMovies.count - 1];
    movie->Hide();
    RemoveShownMovie(*movie);
  }
  mShownMovies.destroy();
  // The lock is taken only after the movies are hidden.
  Jy::MutexLock lock(mLock);
  for (sPreloadedTexture& entry : mPreloaded) delete entry.texture;
  mPreloaded.destroy();
  mWaitingTextures.destroy();
  // Pool entries are also in the node's resources, so deleting through resources alone frees each
  // model exactly once, the template included.
  for (sModelNode* node : mModelNodes) {
    for (cGUIManagedModelResource* resource : node->resources) {
      resource->Destroy();
      delete resource;
    }
    delete node;
  }
  mModelNodes.destroy();
  mAnimNodes.deleteAll();
  mAnimNodes.destroy();
  mTextMaterials.destroy();
  for (cRenderableTextObject* text : mTextObjects) delete text;
  mTextObjects.destroy();
  mFonts.Destroy(GetGraphicsContext());
  mLoadRepository.removeAll();
  // Textures of others that are still registered leave the list.
  mResources.Clear();
  // Cleared so that a later PreInit and Initialize start as from new.
  mTexturesUploaded = false;
  mPath = Jy::String();
  mLoggedBadModel = false;
  mLoggedBadAnimation = false;
}

// ---------------------------------------------------------------- declaring

void cGraphicsLib::PreInit(const Jy::PureString& path, const Jy::Config& config,
                           const Jy::PureString& configName) {
  // The lock is taken again further down (DeclareModelNode, FindAnimNode), so it must allow one
  // thread to enter it more than once.
  Jy::MutexLock lock(mLock);
  mPath = path;
  // An empty configuration sets only the path: fonts are not initialised and no texture flag is
  // reset.
  if (config.nodes.count == 0) return;

  if (const Jy::ConfigValue* models = config.findConfigValue("Models")) {
    for (std::int32_t i = 0; i < elementCount(*models); ++i) {
      const Jy::ConfigValue& element = elementAt(*models, i);
      // A model element that is not a structure is skipped, whereas MaterialLib below stops the
      // program for one.
      if (!element.isStruct() || element.structure == nullptr) continue;
      const Reader r{configName, "Models", i};
      const Jy::PureString file = r.fileName(element, "File");
      const std::int32_t copyFlags = r.integer(element, "CopyFlags");
      const bool copyMaterial = r.integer(element, "CopyMaterial") != 0;
      const bool noReload = r.integer(element, "NoReload") != 0;
      // Without "Num" the pool holds one model; with it, 0 to 127, which fits the int8 field.
      std::int32_t poolSize = 1;
      if (r.find(element, "Num") != nullptr) {
        poolSize = r.integer(element, "Num");
        if (poolSize < 0 || poolSize > 127) r.fail("Num", "not from 0 to 127");
      }
      // A file named twice is one node, and the later element's settings replace the earlier ones.
      sModelNode& node = DeclareModelNode(file);
      node.copyFlags = copyFlags;
      node.copyMaterial = copyMaterial;
      node.noReload = noReload;
      node.poolSize = static_cast<std::int8_t>(poolSize);
    }
  }

  if (const Jy::ConfigValue* materials = config.findConfigValue("MaterialLib")) {
    for (std::int32_t i = 0; i < elementCount(*materials); ++i) {
      const Jy::ConfigValue& element = elementAt(*materials, i);
      const Reader r{configName, "MaterialLib", i};
      if (!element.isStruct() || element.structure == nullptr) r.fail("", "not a structure");
      const Jy::PureString file = r.fileName(element, "File");
      const Jy::PureString name = r.fileName(element, "TextMaterial");
      sTextMaterial& material = mTextMaterials.add();
      material.modelIndex = DeclareModelNode(file).index;
      material.name.set(name);
      const Jy::ConfigValue* priority = r.find(element, "RenderP");
      // A missing or non-integer "RenderP" gives -1, which Upload reads as keeping the material's
      // own priority.
      material.renderPriority = priority != nullptr && priority->isS32() ? priority->text().asS32() : -1;
    }
  }

  if (const Jy::ConfigValue* animations = config.findConfigValue("Animations")) {
    for (std::int32_t i = 0; i < elementCount(*animations); ++i) {
      const Jy::ConfigValue& element = elementAt(*animations, i);
      if (!element.isStruct() || element.structure == nullptr) continue;
      const Reader r{configName, "Animations", i};
      // Declares the animation; its index is its order of first mention.
      FindAnimNode(r.fileName(element, "File"));
    }
  }

  mFonts.Initialize();
  if (const Jy::ConfigValue* fonts = config.findConfigValue("Fonts")) {
    const GUI::cGUIParamHolder* holder = mRoot.GetParamHolder();
    // Without a parameter holder the fonts are looked for under an empty path.
    const Jy::String fontPath = holder != nullptr ? holder->GetFontPath() : Jy::String();
    for (std::int32_t i = 0; i < elementCount(*fonts); ++i) {
      const Jy::ConfigValue& element = elementAt(*fonts, i);
      if (!element.isStruct() || element.structure == nullptr) continue;
      const Reader r{configName, "Fonts", i};
      const Jy::PureString type = r.text(element, "Type");
      if (type == "JY") {
        mFonts.CreateJYFont(fontPath, r.text(element, "File"), GetGraphicsContext());
      } else if (type == "Embedded") {
        const Jy::PureString name = r.text(element, "Name");
        mFonts.CreateEmbeddedFont(fontPath, name, r.text(element, "Default"), GetGraphicsContext());
      } else {
        // Any type other than these two stops the program.
        r.fail("Type", "neither \"JY\" nor \"Embedded\"");
      }
    }
  }

  if (const Jy::ConfigValue* textures = config.findConfigValue("Textures")) {
    for (std::int32_t i = 0; i < elementCount(*textures); ++i) {
      const Jy::ConfigValue& element = elementAt(*textures, i);
      const Reader r{configName, "Textures", i};
      if (!element.isText()) r.fail("", "not a texture name");
      auto* texture = new cGUIJYTexture;
      // The entry is listed before the load, so a texture that fails still has its owner in the
      // list.
      sPreloadedTexture& entry = mPreloaded.add();
      entry.name = element.text();
      entry.texture = texture;
      // A bare name lies in the library's graphics folder.
      Jy::String file;
      if (cGUIJYTexture::IsPath(element.text())) {
        file = element.text();
      } else {
        file.format("%n%n", mPath, element.text());
      }
      // A texture that cannot be loaded stops the program.
      if (!texture->Create(file, true)) r.fail("", "the texture cannot be loaded");
    }
  }
  // A PreInit that lists textures makes PostInitialize upload the preloaded ones again.
  mTexturesUploaded = false;
}

cGraphicsLib::sModelNode& cGraphicsLib::DeclareModelNode(const Jy::PureString& file) {
  Jy::MutexLock lock(mLock);
  for (sModelNode* node : mModelNodes) {
    if (node->file.view() == file) return *node;
  }
  // Checked only for a new file, as an existing one already fits.
  if (file.length > kFileNameCapacity) JY_FATAL("a GUI model file name is longer than 64 characters");
  auto* node = new sModelNode;
  node->file.set(file);
  // The index is the node's position in the list; nodes are only appended until Destroy, so it
  // stays valid.
  node->index = mModelNodes.count;
  node->templateModel = new Jy::Fp::Model;
  auto* resource = new cGUIManagedModelResource(*this, node->templateModel, true);
  node->resources.add(resource);
  // The template is itself the first pooled model: with "Num" 3 the pool holds it and two clones.
  node->pool.add(resource);
  mResources.Add(*resource);
  mModelNodes.add(node);
  return *node;
}

// An unknown file is declared on the spot rather than refused.
std::int32_t cGraphicsLib::FindModelNode(const Jy::PureString& file) { return DeclareModelNode(file).index; }

std::int32_t cGraphicsLib::FindAnimNode(const Jy::PureString& file) {
  Jy::MutexLock lock(mLock);
  for (sAnimationNode* node : mAnimNodes) {
    if (node->file.view() == file) return node->index;
  }
  if (file.length > kFileNameCapacity) JY_FATAL("a GUI animation file name is longer than 64 characters");
  auto* node = new sAnimationNode;
  node->file.set(file);
  node->index = mAnimNodes.count;
  mAnimNodes.add(node);
  return node->index;
}

// ---------------------------------------------------------------- loading

void cGraphicsLib::Initialize(bool flag) {
  (void)flag;
  // Each call loads only the nodes not yet marked loaded, so files declared after an earlier
  // Initialize are added without reloading the old ones.
  Jy::MutexLock lock(mLock);
  mLoadRepository.removeAll();
  Jy::String path;
  for (sModelNode* node : mModelNodes) {
    if (!node->loaded)
      mLoadRepository.add(path.format("%n%n", mPath, node->file.view()), *node->templateModel);
  }
  for (sAnimationNode* node : mAnimNodes) {
    if (!node->loaded) mLoadRepository.add(path.format("%n%n", mPath, node->file.view()), node->animation);
  }
  // The program's own files: one that cannot be loaded stops the program.
  mLoadRepository.load_(nullptr, false);
  // Clones made here are not uploaded, which lets this run off the main thread; Upload later
  // pushes them through mResources.
  for (sModelNode* node : mModelNodes) {
    if (node->loaded) continue;
    node->loaded = true;
    while (node->pool.count < node->poolSize) node->pool.add(CloneModel(*node, false).resource);
  }
  // Animations need no clones and are all marked loaded after the load.
  for (sAnimationNode* node : mAnimNodes) node->loaded = true;
  mLoadRepository.removeAll();
}

cGraphicsLib::sModelRef cGraphicsLib::CloneModel(sModelNode& node, bool upload) {
  // Uploading needs the main thread; cloning without upload does not.
  if (upload) AssertMainThread("a GUI model was cloned with its upload off the main thread");
  Jy::MutexLock lock(mLock);
  auto* clone = new Jy::Fp::Model;
  node.templateModel->copyTo(*clone, static_cast<std::uint32_t>(node.copyFlags), node.copyMaterial);
  // Copied materials are registered with the managers before the clone's upload uses them.
  if (node.copyMaterial && upload) Jy::materialRepository.updateMaterialManagers();
  auto* resource = new cGUIManagedModelResource(*this, clone, false);
  node.resources.add(resource);
  if (upload) {
    // Without a graphics context the clone is still registered and uploads with the next Upload.
    if (Jy::GraphicsContext* context = GetGraphicsContext()) resource->Upload(*context);
  }
  mResources.Add(*resource);
  // Every clone stays owned by the node's resources until Destroy, even while a GUI node holds it.
  return sModelRef{node.index, resource};
}

cGraphicsLib::sModelRef cGraphicsLib::GetModel(std::int32_t index) {
  Jy::MutexLock lock(mLock);
  // Only the first bad index is logged; the empty reference has a null resource.
  if (index < 0 || index >= mModelNodes.count) {
    if (!mLoggedBadModel) JY_LOG(log_gui, Jy::logError, "no GUI model %n: the node shows nothing", index);
    mLoggedBadModel = true;
    return sModelRef{};
  }
  sModelNode& node = *mModelNodes[index];
  // The most recently returned model is handed out first.
  if (node.pool.count > 0) {
    cGUIManagedModelResource* resource = node.pool[node.pool.count - 1];
    node.pool.removeAt(node.pool.count - 1);
    return sModelRef{index, resource};
  }
  // An empty pool makes a fresh uploaded clone, and the skin hook runs only on such clones.
  const sModelRef made = CloneModel(node, true);
  ApplySkin(made.resource->GetModel());
  return made;
}

void cGraphicsLib::ReleaseModel(const sModelRef& reference) {
  Jy::MutexLock lock(mLock);
  // An empty reference, or one with an index out of range, is ignored.
  if (reference.resource == nullptr || reference.index < 0 || reference.index >= mModelNodes.count) return;
  sModelNode& node = *mModelNodes[reference.index];
  bool ours = false;
  // A resource that belongs to another node is not taken in.
  for (cGUIManagedModelResource* resource : node.resources) ours = ours || resource == reference.resource;
  for (cGUIManagedModelResource* resource : node.pool) {
    if (resource == reference.resource) ours = false;
  }
  // Twice in the pool, one model would be handed to two nodes.
  if (ours) node.pool.add(reference.resource);
}

Jy::Fp::Animation* cGraphicsLib::GetAnimation(std::int32_t index) {
  Jy::MutexLock lock(mLock);
  if (index < 0 || index >= mAnimNodes.count) {
    if (!mLoggedBadAnimation)
      JY_LOG(log_gui, Jy::logError, "no GUI animation %n: the node shows nothing", index);
    mLoggedBadAnimation = true;
    return nullptr;
  }
  // Nodes live on the heap, so the pointer holds until Destroy.
  return &mAnimNodes[index]->animation.animation;
}

cGUIJYTexture* cGraphicsLib::GetPreloadedTextureByName(const Jy::PureString& name) const {
  Jy::MutexLock lock(mLock);
  // The first entry of that name wins; no match gives null.
  for (const sPreloadedTexture& entry : mPreloaded) {
    if (entry.name == name) return entry.texture;
  }
  return nullptr;
}

cRenderableTextObject* cGraphicsLib::GetTextObject(std::int32_t materialIndex, bool large) {
  AssertMainThread("a GUI text was taken off the main thread");
  Jy::MutexLock lock(mLock);
  // A free object of the same material and size is reused before a new one is made.
  for (cRenderableTextObject* text : mTextObjects) {
    if (!text->IsInUse() && text->IsInstanceOf(materialIndex, large)) {
      text->SetInUse(true);
      return text;
    }
  }
  auto* text = new cRenderableTextObject(materialIndex, large);
  mResources.Add(*text);
  mTextObjects.add(text);
  text->SetInUse(true);
  return text;
}

// ---------------------------------------------------------------- uploads

void cGraphicsLib::Upload() {
  AssertMainThread("the GUI graphics were uploaded off the main thread");
  Jy::MutexLock lock(mLock);
  // The managers are brought up to date before any resource uploads against them.
  Jy::bitmapRepository.updateBitmapManagers();
  Jy::materialRepository.updateMaterialManagers();
  if (Jy::GraphicsContext* context = GetGraphicsContext()) {
    mResources.Upload(*context);
    mFonts.Upload(*context, FreesTexturesFromMainMemory());
  }
  // Each text material is resolved once; one whose model is not yet loaded is tried again on a
  // later Upload.
  for (sTextMaterial& text : mTextMaterials) {
    if (text.material != nullptr) continue;
    sModelNode& node = *mModelNodes[text.modelIndex];
    // Looked up once the model is there.
    if (!node.loaded) continue;
    // A material the model lacks is not checked here; the type check below stops the program for
    // anything but an effect material.
    Jy::Material& material = node.templateModel->getMaterialByName(text.name.view());
    if (!material.isInstanceOf(Jy::EffectMaterial::staticTypeInfo()))
      JY_FATAL("a GUI text material is not an effect material");
    text.material = static_cast<Jy::EffectMaterial*>(&material);
    // The configured priority replaces the material's own only when "RenderP" gave one.
    if (text.renderPriority != -1) text.material->renderPriority = text.renderPriority;
  }
}

void cGraphicsLib::Upload(Jy::UploadRepository& repository) {
  AssertMainThread("GUI textures were uploaded off the main thread");
  Jy::MutexLock lock(mLock);
  // The waiting list is emptied after each pass; a texture listed twice is uploaded twice.
  for (cGUIJYTexture* texture : mWaitingTextures) texture->Upload(repository);
  mWaitingTextures.removeAll();
}

void cGraphicsLib::PostInitialize() {
  AssertMainThread("the GUI graphics were post-initialised off the main thread");
  Jy::MutexLock lock(mLock);
  // Preloaded textures are uploaded once per PreInit that lists textures, not on every call.
  if (!mTexturesUploaded) {
    for (sPreloadedTexture& entry : mPreloaded) entry.texture->Upload();
    mTexturesUploaded = true;
  }
  ApplySkin(nullptr);
}

void cGraphicsLib::AddWaitingTexture(cGUIJYTexture& texture) {
  Jy::MutexLock lock(mLock);
  mWaitingTextures.add(&texture);
}

void cGraphicsLib::RemoveWaitingTexture(const cGUIJYTexture& texture) {
  Jy::MutexLock lock(mLock);
  // Walking backwards lets removeAt drop every copy without skipping the entry that moves into the
  // freed slot.
  for (std::int32_t i = mWaitingTextures.count - 1; i >= 0; --i) {
    if (mWaitingTextures[i] == &texture) mWaitingTextures.removeAt(i);
  }
}

void cGraphicsLib::AddManagedResource(cGUIManagedGraphicsResource& resource) {
  Jy::MutexLock lock(mLock);
  mResources.Add(resource);
}

void cGraphicsLib::RemoveManagedResource(cGUIManagedGraphicsResource& resource) {
  Jy::MutexLock lock(mLock);
  mResources.Remove(resource);
}
