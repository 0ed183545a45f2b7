// The shared library's own translation unit. The library's subsystems and the
// platform layer it carries are linked around it; nothing is defined here.
