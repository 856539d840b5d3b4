// profile: writes profile files with sample values, field by field.
//
//   profile write OUT [--form current|legacy|headerless|per-user]
//                     [--version N] [--section NAME=VERSION]... [--damage KIND]
//       current: "profile.dat" with its ten sections (NAME: tables 1-3,
//       control 2-5, aa 1 or 3-10, scores 1-4, gameserver 1-7);
//       legacy: the older body behind a checked header whose marker is the
//       version (--version, 10 by default); headerless: the older body behind
//       its version word alone; per-user: "profile_<id>.dat".
//       KIND: length-plus-one, negative-length, checksum-flip, body-flip,
//       truncated, empty.
//   profile corpus DIR
//       the seeds of the profile fuzz target: every section version, both
//       older forms, the per-user form and the damaged variants, each behind
//       the target's form byte.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/FileBytes.h"
#include "tools/profile/ProfileImageWriter.h"

namespace {

using ProfileTool::Bytes;
using ProfileTool::Damage;

int usage() {
  std::fputs(
      "usage: profile write OUT [--form current|legacy|headerless|per-user] [--version N]\n"
      "                         [--section NAME=VERSION]... [--damage KIND]\n"
      "       profile corpus DIR\n",
      stderr);
  return 2;
}

bool number(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end == text.c_str() + text.size();
}

const Damage kDamages[] = {Damage::LengthPlusOne, Damage::NegativeLength, Damage::ChecksumFlip,
                           Damage::BodyFlip,      Damage::Truncated,      Damage::Empty};

bool damageByName(const std::string& name, Damage& how) {
  for (Damage d : kDamages) {
    if (name == ProfileTool::damageName(d)) {
      how = d;
      return true;
    }
  }
  return false;
}

// NAME=VERSION into the versions, within the versions a section has.
bool sectionVersion(const std::string& arg, ProfileTool::SectionVersions& versions) {
  const std::size_t eq = arg.find('=');
  long version = 0;
  if (eq == std::string::npos || !number(arg.substr(eq + 1), version)) return false;
  const std::string name = arg.substr(0, eq);
  const auto within = [version](long low, long high) { return version >= low && version <= high; };
  if (name == "tables" && within(1, 3)) {
    versions.tables = static_cast<std::int32_t>(version);
  } else if (name == "control" && within(2, 5)) {
    versions.control = static_cast<std::int32_t>(version);
  } else if (name == "aa" && (version == 1 || within(3, 10))) {
    versions.aa = static_cast<std::int32_t>(version);
  } else if (name == "scores" && within(1, 4)) {
    versions.scoreList = static_cast<std::int32_t>(version);
  } else if (name == "gameserver" && within(1, 7)) {
    versions.gameServer = static_cast<std::int32_t>(version);
  } else {
    return false;
  }
  return true;
}

bool save(const std::string& path, const Bytes& bytes) {
  if (ToolFiles::writeFile(path, bytes)) return true;
  std::fprintf(stderr, "profile: cannot write %s\n", path.c_str());
  return false;
}

int write(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string out = argv[2];
  std::string form = "current";
  long version = 10;
  ProfileTool::SectionVersions versions;
  bool damaged = false;
  Damage how = Damage::Empty;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--form") {
      form = value;
    } else if (arg == "--version") {
      if (!number(value, version) || version < 0 || version > 0x7FFFFFFF) return usage();
    } else if (arg == "--section") {
      if (!sectionVersion(value, versions)) return usage();
    } else if (arg == "--damage") {
      if (!damageByName(value, how)) return usage();
      damaged = true;
    } else {
      return usage();
    }
  }
  Bytes bytes;
  if (form == "current") {
    bytes = ProfileTool::image(ProfileTool::sampleSections(versions));
  } else if (form == "legacy") {
    bytes = ProfileTool::legacyImage(static_cast<std::int32_t>(version), ProfileTool::sampleLegacy());
  } else if (form == "headerless") {
    // Read as such only below 256: a larger word is a length.
    if (version > 255) return usage();
    bytes = ProfileTool::legacyHeaderless(static_cast<std::uint32_t>(version), ProfileTool::sampleLegacy());
  } else if (form == "per-user") {
    bytes = ProfileTool::image(ProfileTool::samplePerUserSections(), false);
  } else {
    return usage();
  }
  if (damaged) bytes = ProfileTool::damage(bytes, how);
  return save(out, bytes) ? 0 : 1;
}

int corpus(const std::string& dir) {
  // The fuzz target's first byte: 0 the bytes as "profile.dat", 2 as a
  // per-user file.
  const auto seed = [&dir](const std::string& name, std::uint8_t form, const Bytes& bytes) {
    Bytes withForm{form};
    withForm.insert(withForm.end(), bytes.begin(), bytes.end());
    return save(dir + "/" + name, withForm);
  };
  bool ok = seed("current", 0, ProfileTool::image(ProfileTool::sampleSections()));
  const struct {
    const char* name;
    std::int32_t ProfileTool::SectionVersions::*field;
    int low, high;
  } kinds[] = {{"tables", &ProfileTool::SectionVersions::tables, 1, 2},
               {"control", &ProfileTool::SectionVersions::control, 2, 4},
               {"aa", &ProfileTool::SectionVersions::aa, 1, 9},
               {"scores", &ProfileTool::SectionVersions::scoreList, 1, 3},
               {"gameserver", &ProfileTool::SectionVersions::gameServer, 1, 6}};
  for (const auto& kind : kinds) {
    for (int v = kind.low; v <= kind.high; ++v) {
      if (kind.field == &ProfileTool::SectionVersions::aa && v == 2) continue;
      ProfileTool::SectionVersions versions;
      versions.*kind.field = v;
      ok = seed(std::string(kind.name) + "-v" + std::to_string(v), 0,
                ProfileTool::image(ProfileTool::sampleSections(versions))) &&
           ok;
    }
  }
  const ProfileTool::Legacy legacy = ProfileTool::sampleLegacy();
  ok = seed("legacy-v10", 0, ProfileTool::legacyImage(10, legacy)) && ok;
  ok = seed("legacy-v11", 0, ProfileTool::legacyImage(11, legacy)) && ok;
  ok = seed("headerless-v3", 0, ProfileTool::legacyHeaderless(3, legacy)) && ok;
  ok = seed("per-user", 2, ProfileTool::image(ProfileTool::samplePerUserSections(), false)) && ok;
  const Bytes current = ProfileTool::image(ProfileTool::sampleSections());
  for (Damage how : kDamages) {
    ok = seed(std::string("damaged-") + ProfileTool::damageName(how), 0, ProfileTool::damage(current, how)) &&
         ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "write") return write(argc, argv);
  if (command == "corpus" && argc == 3) return corpus(argv[2]);
  return usage();
}
