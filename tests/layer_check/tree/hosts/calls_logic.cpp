// Calls core's table function through a declaration of its own, without including its header.
int table_entry(int index);
int host_entry() { return table_entry(1); }
