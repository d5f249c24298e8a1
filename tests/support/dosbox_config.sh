# The DOSBox set-up the DOS build is run in, by the DOSBox test and by the
# window benchmark: a VGA only, a 386 at fixed cycles (the run takes the same
# time on every machine) unless told otherwise, 4 MB, no sound, joystick or
# serial ports, no XMS or UMBs.
#
#   dosbox_config EMS FRAMESKIP [CYCLES]
#       prints the configuration; EMS is true or false, FRAMESKIP the frames
#       DOSBox leaves undrawn between two it draws, CYCLES DOSBox's cycles
#       setting (default "fixed 20000"; "fixed 3000" stands for a 386SX,
#       "max" for as fast as the machine it runs on)
dosbox_config() {
    local ems=$1 frameskip=$2 cycles=${3:-fixed 20000}
    cat <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=vgaonly
memsize=4
[render]
frameskip=$frameskip
[cpu]
core=normal
cputype=386
cycles=$cycles
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=$ems
umb=false
[autoexec]
CONF
}
