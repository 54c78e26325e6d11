// Writes the GLUT library embedded in the program (resource "OPENG32LDLL" of
// type "APP") to disk for the OpenGL probe.
//
// The installer runs elevated and must not load a library from a folder
// other accounts may write, nor touch a "glut32.dll" it did not write (the
// current folder may be the Downloads folder, an application's folder, or
// System32). ProbeLibrary therefore writes its copy into a folder made
// fresh for the probe, with a name of its own and access for administrators
// and SYSTEM only, and removes that folder again.
//
// Programs that call these functions link the object library
// qiv_glut_resource, which carries the resource; without it the writers
// return false.
#pragma once

#include <string>

namespace util {

// Writes the resource from the resource module to `target` (CREATE_NEW, no
// sharing: an existing file is never opened). true when every byte was
// written; a partly written file is removed.
bool WriteGlutLibrary(const std::wstring& target);

// The folder below which the probe's folder is made: "<Windows>\Temp" when
// it exists (other users may add to it but not take away), else the
// process's temporary folder. Without a trailing backslash.
std::wstring ProbeFolderParent();

// The probe's copy of the library, in a folder of its own.
//
// Threads: any one thread at a time (the installer's file thread makes,
// uses and removes it).
class ProbeLibrary {
 public:
  ProbeLibrary() = default;
  ProbeLibrary(const ProbeLibrary&) = delete;
  ProbeLibrary& operator=(const ProbeLibrary&) = delete;
  // Remove().
  ~ProbeLibrary();

  // Makes a new folder "QivGlProbe<process id>_<tick>_<n>" below `parent`
  // (another name when one exists: an existing folder is never used) with
  // access for Administrators and SYSTEM only, and writes "glut32.dll" into
  // it. false, with nothing left behind, when either fails.
  bool Create(const std::wstring& parent);

  // The library's full path and its folder; empty before Create.
  const std::wstring& library_path() const { return library_path_; }
  const std::wstring& folder() const { return folder_; }

  // Deletes the library (DeleteFileForce: a copy still loaded is renamed
  // and deleted at the next start) and the folder. Call after the library
  // was freed. Idempotent.
  void Remove();

 private:
  std::wstring folder_;
  std::wstring library_path_;
};

}  // namespace util
