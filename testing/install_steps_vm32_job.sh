# Job script for `scripts/vm32 job`: the install steps for real in the 32-bit
# virtual machine, in the 64-bit prefix (WoW64: the installer starts
# QIVVMa.exe and writes its keys under Wow6432Node) and in the 32-bit one
# (QIVVMx.exe, "SOFTWARE\"). The test and the stand-ins come in as files:
#
#   P=build/x86/testing/product
#   scripts/vm32 job --timeout 1000 testing/install_steps_vm32_job.sh \
#     build/x86/installer/install_steps_test.exe $P/QIVVMa.exe $P/QIVVMx.exe \
#     $P/Qiv.exe $P/QivVMHandle.exe $P/Stagehand.exe $P/sound_tap.dll
export QIV_STANDIN_DIR='Z:\tmp\progs\files'
filter='HypervisorPackageTest.*:InstallRegistryTest.*:InstallStepRunnerTest.*:EmulatorLaunchTest.*:ComFirewallRulesTest.*:ShortcutMakerTest.*'
rc=0
for prefix in wow64 win32; do
  use_prefix $prefix
  timeout -k 10 400 wine install_steps_test.exe --gtest_filter="$filter" </dev/null || rc=1
done
exit $rc
