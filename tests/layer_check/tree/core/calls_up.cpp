// No include: a bare declaration of a function of a layer above.
void run_scene();
void call_up() { run_scene(); }
