; The empty NSIS installer the first-window benchmark compares the installer with: the least an
; NSIS installer does to show its window. Unicode, the default interface and compressor, one
; directory page, one empty section, no files; it only asks for the current user's rights so that
; its start does no elevation work anywhere it runs.
;
;   makensis -V2 -DOUTFILE=PATH empty_installer.nsi

Unicode true
!ifndef OUTFILE
  !define OUTFILE empty_installer.exe
!endif
OutFile "${OUTFILE}"
Name "Kestrova Empty NSIS"
RequestExecutionLevel user
InstallDir "$TEMP\KestrovaEmptyNsis"

Page directory
Page instfiles

Section
SectionEnd
